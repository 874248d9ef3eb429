#ifndef DRENOT_PLUGINS_KEYEVENTSEQUENCE_H_
#define DRENOT_PLUGINS_KEYEVENTSEQUENCE_H_

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class QKeyEvent;
class QObject;

/// Numbers the key events the application delivers, so that each distinct event is told from the
/// further deliveries of one event, however often an address repeats: Qt builds key events on the
/// stack, one after another at the same place. GUI thread.
///
/// A typed key arrives at its window first, which hands that same event to the focus widget, from
/// where it goes on to the parents until one takes it: all these deliveries carry the number the
/// window's delivery drew. An event sent straight to a widget draws its number there, and keeps it
/// while it goes on to the parent of the widget it reached last. Events sent while a widget handles
/// one (a forwarded key, a dialog run from a key handler) draw numbers of their own, and the event
/// they interrupted keeps its number when it goes on.
///
/// An application-wide filter sees where an event goes but not whether the widget took it, so an
/// identical event sent straight to a widget's parent at the same address right after the widget's
/// counts as the widget's going on.
class KeyEventSequence final {
public:
	/// The number of the key event being delivered to receiver, a window or a widget: a new
	/// number, greater than every earlier one, for an event not delivered before.
	std::uint64_t numberOf(QObject *receiver, const QKeyEvent &event);

private:
	/// An event being delivered: what no handler can change of it, its number, and for an event
	/// sent straight to widgets, the widget it reached last.
	struct Delivery {
		Delivery(const QKeyEvent &event, std::uint64_t number, QObject *receiver);
		/// Whether this delivery of event to receiver is this one's going on.
		bool continuedBy(const QObject *receiver, const QKeyEvent &event) const;

		const QKeyEvent *address;
		QEvent::Type type;
		int key;
		quint32 nativeScanCode;
		quint32 nativeVirtualKey;
		quint32 nativeModifiers;
		bool autoRepeat;
		int count;
		QString text;
		std::uint64_t number;
		bool atWindow;
		QPointer< QObject > reached;
	};

	/// As many interrupted events as are followed; more deeply nested sends than this are rare.
	static constexpr std::size_t FollowedDeliveries = 16;

	std::uint64_t m_lastNumber = 0;
	/// The events seen last, the newest first.
	std::vector< Delivery > m_deliveries;
};

#endif
