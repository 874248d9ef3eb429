#ifndef DRENOT_UI_MAIN_TALKINGUISELECTION_H_
#define DRENOT_UI_MAIN_TALKINGUISELECTION_H_

#include <QtCore/QPointer>

#include <memory>

class MainWindow;
class QWidget;

/// What is selected in the talking window: the widget of a row or box, and what it stands for in
/// the main window's user tree.
class TalkingUISelection {
public:
	explicit TalkingUISelection(QWidget *widget) : m_widget(widget) {}
	virtual ~TalkingUISelection() = default;

	/// Marks the widget (dynamic property "selected") and lets its style sheet rules apply again.
	void setActive(bool active);
	void select() { setActive(true); }
	void deselect() { setActive(false); }
	/// Makes the same item the current one of the main window's user tree, when it has one there.
	virtual void syncToMainWindow(MainWindow &window) const = 0;
	virtual std::unique_ptr< TalkingUISelection > clone() const = 0;

	/// The selected widget; null for the empty selection.
	QWidget *widget() const { return m_widget; }

private:
	QPointer< QWidget > m_widget;
};

class UserSelection final : public TalkingUISelection {
public:
	UserSelection(QWidget *widget, unsigned int session) : TalkingUISelection(widget), m_session(session) {}
	void syncToMainWindow(MainWindow &window) const override;
	std::unique_ptr< TalkingUISelection > clone() const override;
	unsigned int session() const { return m_session; }

private:
	unsigned int m_session;
};

class ChannelSelection final : public TalkingUISelection {
public:
	ChannelSelection(QWidget *widget, int channelId) : TalkingUISelection(widget), m_channelId(channelId) {}
	void syncToMainWindow(MainWindow &window) const override;
	std::unique_ptr< TalkingUISelection > clone() const override;
	int channelId() const { return m_channelId; }

private:
	int m_channelId;
};

class ListenerSelection final : public TalkingUISelection {
public:
	ListenerSelection(QWidget *widget, unsigned int session, int channelId)
	    : TalkingUISelection(widget), m_session(session), m_channelId(channelId) {}
	void syncToMainWindow(MainWindow &window) const override;
	std::unique_ptr< TalkingUISelection > clone() const override;
	unsigned int session() const { return m_session; }
	int channelId() const { return m_channelId; }

private:
	unsigned int m_session;
	int m_channelId;
};

class EmptySelection final : public TalkingUISelection {
public:
	EmptySelection() : TalkingUISelection(nullptr) {}
	void syncToMainWindow(MainWindow &) const override {}
	std::unique_ptr< TalkingUISelection > clone() const override { return std::make_unique< EmptySelection >(); }
};

#endif
