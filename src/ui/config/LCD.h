#ifndef DRENOT_UI_CONFIG_LCD_H_
#define DRENOT_UI_CONFIG_LCD_H_

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ClientUser;
class GlobalState;
class LCDDevice;

/// One line of the LCD user view: bold for a speaking user, italic for a user of a linked channel.
struct UserViewEntry {
	QString text;
	bool bold = false;
	bool italic = false;
};

/// Where the user view puts its entries on one display: columns of `rows` entries, `columns` of
/// them, each `columnWidth` wide with `splitterWidth` between them. Every cell lies inside the
/// display; entries beyond rows × columns are not shown.
struct LCDUserViewLayout {
	QSize display;
	int rowHeight = 10;
	int rows = 1;
	int columns = 1;
	int columnWidth = 1;
	int splitterWidth = 0;

	/// Lays out entries (the header included): as many columns as the entries need, narrowed until
	/// each is at least minColumnWidth wide; one column of the full width when even one is narrower.
	/// A display lower than one row still shows one (clipped) row.
	static LCDUserViewLayout compute(QSize display, int entries, int minColumnWidth, int splitterWidth, int rowHeight);

	/// The cell of the entry at index (top to bottom, then left to right), clipped to the display; an
	/// empty rectangle for an entry that does not fit.
	QRect cell(int index) const;
};

/// Mirrors the local user's channel onto the LCD devices: one 1-bit image per distinct display size,
/// showing a header with the channel's name and user count, the speaking users (bold; italic in a
/// linked channel, kept for 1 s after they stop), users who joined within 3 s ("+") and users who
/// left within 3 s ("-"). Without a connection every display shows the logo and "Not connected".
/// Without devices it allocates nothing and every redraw returns at once. GUI thread only.
class LCD : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(LCD)

public:
	/// Monotonic microseconds.
	using Clock = std::function< std::uint64_t() >;

	/// The devices of the LCD device manager, with the global state and the monotonic clock.
	LCD();
	/// The devices are not owned and must outlive the renderer; the state is read at every redraw.
	LCD(const QList< LCDDevice * > &devices, const GlobalState &state, Clock clock);
	~LCD() override;

	/// The image of a display size; null for a size no device has.
	const QImage *image(QSize size) const;
	/// The entries of the last redraw, header first; empty while not connected.
	const std::vector< UserViewEntry > &entries() const { return m_entries; }

public slots:
	/// Redraws every image and hands each device the image of its size.
	void updateUserView();
	/// The refresh timer's slot: lets the transient entries expire without other events.
	void tick();

private:
	/// The entries for the local user in channel, updating the tracking maps; sets alert when
	/// somebody speaks.
	std::vector< UserViewEntry > collectEntries(const ClientUser &self, bool &alert);
	void drawEntries(QImage &image, const std::vector< UserViewEntry > &entries) const;
	const QFont &fontFor(const UserViewEntry &entry) const;

	const QList< LCDDevice * > m_devices;
	const GlobalState &m_state;
	const Clock m_clock;

	QFont normalFont;
	QFont boldFont;
	QFont italicFont;
	QFont boldItalicFont;
	const int fontHeight = 10;
	QImage logo;
	/// One pixel buffer and the 1-bit image drawn into it, per distinct display size.
	struct SizeImage {
		QSize size;
		std::vector< uchar > buffer;
		QImage image;
	};
	std::vector< std::unique_ptr< SizeImage > > images;
	QMap< unsigned int, std::uint64_t > presentSince;
	QMap< unsigned int, std::uint64_t > leftAt;
	QMap< unsigned int, std::uint64_t > speakingAt;
	QMap< unsigned int, QString > nameCache;
	QTimer refreshTimer;
	std::vector< UserViewEntry > m_entries;
};

#endif
