/*
 * Renders the user view shown on LCD devices. One monochrome image is kept per distinct pixel size
 * and shared by all devices of that size. updateUserView collects entries from the user's own
 * channel and its linked channels, draws them into every image in a column layout, and hands each
 * device the image of its size. Join, leave and speaking times are kept in maps keyed by session;
 * a single-shot timer runs updateUserView again while any marker may still expire.
 */
#include "ui/config/LCD.h"

#include "core/LCDDeviceManager.h"
#include "core/Timer.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "settings/GlobalState.h"

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <algorithm>

namespace {

// How long a join marker, a leave marker and a finished speaker stay shown, in the units m_clock
// returns.
constexpr std::uint64_t kJoinedShownFor = 3000000;
constexpr std::uint64_t kLeftShownFor = 3000000;
constexpr std::uint64_t kSpeakingKeptFor = 1000000;
constexpr int kRefreshMs = 500;
constexpr int kLogoEdge = 48;

/// Bytes of one row of a 1-bit image: whole 32-bit words.
int rowBytes(int width) {
	// Example: a width of 160 gives (160 + 31) / 32 = 5 words, that is 20 bytes; a width of 1
	// still takes 4 bytes.
	return (width + 31) / 32 * 4;
}

/// Pixel value 0 is the background and 1 the ink, as for a bitmap: the painter's Qt::color0 is white
/// and Qt::color1 black.
void setInkColours(QImage &image) {
	image.setColorCount(2);
	image.setColor(0, qRgb(255, 255, 255));
	image.setColor(1, qRgb(0, 0, 0));
}

/// The theme's logo as ink (1) on background (0).
QImage renderLogo() {
	QImage rendered(kLogoEdge, kLogoEdge, QImage::Format_ARGB32_Premultiplied);
	// Starts transparent, so pixels the drawing doesn't cover become background; an invalid file
	// leaves the whole logo as background.
	rendered.fill(Qt::transparent);
	QSvgRenderer svg(QStringLiteral("skin:palvor.svg"));
	if (svg.isValid()) {
		QPainter painter(&rendered);
		svg.render(&painter);
	}
	QImage logo(kLogoEdge, kLogoEdge, QImage::Format_MonoLSB);
	setInkColours(logo);
	for (int y = 0; y < kLogoEdge; ++y) {
		for (int x = 0; x < kLogoEdge; ++x) {
			// Only alpha decides: pixels with alpha above 127 become ink, whatever their colour.
			logo.setPixel(x, y, qAlpha(rendered.pixel(x, y)) > 127 ? 1 : 0);
		}
	}
	return logo;
}

bool inChannel(const ClientUser *user, const Channel *channel) {
	// A user who is not found (null) counts as outside the channel.
	return user && user->channel.get() == channel;
}

} // namespace

LCDUserViewLayout LCDUserViewLayout::compute(QSize display, int entries, int minColumnWidth, int splitterWidth,
                                             int rowHeight) {
	LCDUserViewLayout layout;
	layout.display = display;
	// Clamped so that a zero or negative row height cannot divide by zero below.
	layout.rowHeight = std::max(1, rowHeight);
	layout.splitterWidth = std::max(0, splitterWidth);
	layout.rows = std::max(1, display.height() / layout.rowHeight);
	// Columns needed to hold every entry, rounded up; zero entries count as one.
	int columns = (std::max(1, entries) + layout.rows - 1) / layout.rows;
	int width = display.width();
	while (columns >= 1) {
		// Drops columns until each is at least minColumnWidth wide. Example: a 160 × 43 display
		// with rowHeight 10 gives 4 rows; 10 entries need 3 columns of (160 - 2 × 2) / 3 = 52
		// pixels with a 2-pixel splitter; with minColumnWidth 60 that fails, and 2 columns of 79
		// are used. Entries past rows × columns get no cell.
		width = (display.width() - (columns - 1) * layout.splitterWidth) / columns;
		if (width >= minColumnWidth) {
			break;
		}
		--columns;
	}
	// When even a single column is narrower than the minimum, one full-width column is used.
	if (columns < 1) {
		columns = 1;
		width = display.width();
	}
	layout.columns = columns;
	layout.columnWidth = std::max(1, width);
	return layout;
}

QRect LCDUserViewLayout::cell(int index) const {
	const int column = index / rows;
	// A negative index or one past the last column gets an empty rect, which ends drawEntries.
	if (index < 0 || column >= columns) {
		return QRect();
	}
	const int row = index % rows;
	// Two pixels taller than a row, so it overlaps the top of the next row; the result is clipped
	// to the display.
	const QRect cell(column * (columnWidth + splitterWidth), row * rowHeight, columnWidth, rowHeight + 2);
	return cell.intersected(QRect(QPoint(0, 0), display));
}

LCD::LCD() : LCD(LCDDeviceManager::instance().devices(), *g_globalState, [] { return monotonicMicroseconds(); }) {}

LCD::LCD(const QList< LCDDevice * > &devices, const GlobalState &state, Clock clock)
    : m_devices(devices), m_state(state), m_clock(std::move(clock)) {
	normalFont = QFont(QStringLiteral("Arial"), 7);
	boldFont = normalFont;
	boldFont.setWeight(QFont::Black);
	italicFont = normalFont;
	italicFont.setItalic(true);
	boldItalicFont = boldFont;
	boldItalicFont.setItalic(true);

	for (LCDDevice *device : m_devices) {
		const QSize size = device->pixelSize();
		if (size.width() < 1 || size.height() < 1) {
			continue;
		}
		// Devices of equal size share one image.
		const bool known =
		    std::any_of(images.begin(), images.end(),
		                [&size](const std::unique_ptr< SizeImage > &entry) { return entry->size == size; });
		if (known) {
			continue;
		}
		auto entry = std::make_unique< SizeImage >();
		entry->size = size;
		entry->buffer.resize(static_cast< size_t >(rowBytes(size.width()) * size.height()));
		// The image draws into the entry's buffer without owning it; the SizeImage itself stays on
		// the heap while its unique_ptr moves as images grows, so the buffer keeps its address for
		// the image's whole life.
		entry->image =
		    QImage(entry->buffer.data(), size.width(), size.height(), rowBytes(size.width()), QImage::Format_MonoLSB);
		setInkColours(entry->image);
		images.push_back(std::move(entry));
	}

	refreshTimer.setSingleShot(true);
	connect(&refreshTimer, &QTimer::timeout, this, &LCD::tick);

	for (LCDDevice *device : m_devices) {
		// A device missing from the saved map starts enabled.
		device->setEnabled(m_state.settings.lcdDevices.value(device->deviceName(), true));
	}
	if (!images.empty()) {
		// Without any usable device nothing is ever drawn, so the logo is not rendered.
		logo = renderLogo();
	}
	updateUserView();
}

LCD::~LCD() = default;

const QImage *LCD::image(QSize size) const {
	for (const std::unique_ptr< SizeImage > &entry : images) {
		if (entry->size == size) {
			return &entry->image;
		}
	}
	return nullptr;
}

void LCD::tick() {
	updateUserView();
}

void LCD::updateUserView() {
	if (images.empty()) {
		return;
	}
	// A zero session id or an unknown user counts as not connected.
	const ClientUser *self = m_state.sessionId != 0 ? ClientUser::get(m_state.sessionId) : nullptr;
	bool alert = false;
	m_entries.clear();
	if (self && self->channel.get()) {
		m_entries = collectEntries(*self, alert);
	} else {
		// Forgets every tracked time and name, so after reconnecting every member of the channel
		// counts as newly joined and gets the "+" marker.
		presentSince.clear();
		leftAt.clear();
		speakingAt.clear();
		nameCache.clear();
		refreshTimer.stop();
	}

	for (const std::unique_ptr< SizeImage > &entry : images) {
		QImage &image = entry->image;
		image.fill(0);
		// Only empty when not connected, since collectEntries always adds the channel line first.
		if (m_entries.empty()) {
			QPainter painter(&image);
			painter.setRenderHint(QPainter::Antialiasing, false);
			painter.setRenderHint(QPainter::TextAntialiasing, false);
			painter.setPen(Qt::color1);
			painter.setFont(normalFont);
			painter.drawImage(0, 0, logo);
			// Placed to the right of the 48-pixel logo.
			painter.drawText(QPoint(60, 20), tr("Not connected"));
			continue;
		}
		drawEntries(image, m_entries);
	}

	for (LCDDevice *device : m_devices) {
		if (const QImage *shown = image(device->pixelSize())) {
			// alert is true while anyone is listed as speaking.
			device->showImage(*shown, alert);
		}
	}
}

std::vector< UserViewEntry > LCD::collectEntries(const ClientUser &self, bool &alert) {
	const Channel *home = self.channel.get();
	const std::uint64_t now = m_clock();

	for (const User *member : home->users) {
		// A session seen for the first time gets its join time and name; a returning one loses its
		// leave marker.
		if (!presentSince.contains(member->session)) {
			presentSince.insert(member->session, now);
			nameCache.insert(member->session, member->name);
			leftAt.remove(member->session);
		}
	}
	for (auto it = presentSince.begin(); it != presentSince.end();) {
		// Anyone tracked who is no longer in the own channel moves to leftAt with the current
		// time.
		if (!inChannel(ClientUser::get(it.key()), home)) {
			leftAt.insert(it.key(), now);
			it = presentSince.erase(it);
		} else {
			++it;
		}
	}
	for (auto it = leftAt.begin(); it != leftAt.end();) {
		// Leave markers older than kLeftShownFor are dropped together with their cached name.
		if (now - it.value() > kLeftShownFor) {
			nameCache.remove(it.key());
			it = leftAt.erase(it);
		} else {
			++it;
		}
	}

	std::vector< UserViewEntry > entries;
	// The channel line, name and member count, which the sort below keeps first.
	entries.push_back({QStringLiteral("[%1:%2]").arg(home->name).arg(home->users.size()), false, false});

	QMap< unsigned int, std::uint64_t > speaking;
	bool newUserShown = false;
	// Users of channels other than home are listed only while speaking, marked as linked; join
	// markers are shown for home only.
	for (const Channel *channel : home->allLinks()) {
		for (const User *member : channel->users) {
			const ClientUser *user = ClientUser::get(member->session);
			if (!user) {
				continue;
			}
			const bool linked = channel != home;
			const auto lastSpoke = speakingAt.constFind(user->session);
			if (user->talkState.load() != Settings::TalkState::Passive) {
				speaking.insert(user->session, now);
				entries.push_back({user->name, true, linked});
				alert = true;
			} else if (lastSpoke != speakingAt.constEnd() && now - lastSpoke.value() <= kSpeakingKeptFor) {
				// Someone who stopped talking stays listed as speaking for kSpeakingKeptFor; the
				// old time is kept rather than now, so that period counts from the last time they
				// were seen talking.
				speaking.insert(user->session, lastSpoke.value());
				entries.push_back({user->name, true, linked});
				alert = true;
			} else if (!linked) {
				const std::uint64_t since = presentSince.value(user->session, now);
				if (now - since < kJoinedShownFor) {
					entries.push_back({QStringLiteral("+") + user->name, false, false});
					newUserShown = true;
				}
			}
		}
	}
	// Replaced as a whole, so users no longer found in the listed channels lose their speaking
	// time.
	speakingAt = speaking;
	for (auto it = leftAt.constBegin(); it != leftAt.constEnd(); ++it) {
		entries.push_back({QStringLiteral("-") + nameCache.value(it.key()), false, false});
	}

	// Keeps refreshing while a marker or speaking entry may still expire; otherwise nothing
	// redraws until updateUserView is called again.
	if (!leftAt.isEmpty() || newUserShown || !speakingAt.isEmpty()) {
		refreshTimer.start(kRefreshMs);
	} else {
		refreshTimer.stop();
	}

	// Everything after the channel line is sorted by QString order, keeping equal texts in place;
	// the "+" and "-" prefixes take part in the comparison.
	std::stable_sort(entries.begin() + 1, entries.end(),
	                 [](const UserViewEntry &a, const UserViewEntry &b) { return a.text < b.text; });
	return entries;
}

void LCD::drawEntries(QImage &image, const std::vector< UserViewEntry > &entries) const {
	const LCDUserViewLayout layout = LCDUserViewLayout::compute(
	    image.size(), static_cast< int >(entries.size()), m_state.settings.lcd_userview_min_column_width,
	    m_state.settings.lcd_userview_splitter_width, fontHeight);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing, false);
	painter.setRenderHint(QPainter::TextAntialiasing, false);
	painter.setPen(Qt::color1);
	for (size_t i = 0; i < entries.size(); ++i) {
		const QRect cell = layout.cell(static_cast< int >(i));
		// When the layout has fewer cells than entries, the remaining entries are not drawn.
		if (cell.isEmpty()) {
			break;
		}
		if (entries[i].text.isEmpty()) {
			continue;
		}
		painter.setFont(fontFor(entries[i]));
		painter.setClipRect(cell);
		painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, entries[i].text);
	}
}

const QFont &LCD::fontFor(const UserViewEntry &entry) const {
	if (entry.bold && entry.italic) {
		return boldItalicFont;
	}
	if (entry.bold) {
		return boldFont;
	}
	return entry.italic ? italicFont : normalFont;
}

#include "moc_LCD.cpp"
