#ifndef DRENOT_SETTINGS_OVERLAYSETTINGS_H_
#define DRENOT_SETTINGS_OVERLAYSETTINGS_H_

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/Qt>
#include <QtCore/QtGlobal>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <nlohmann/json_fwd.hpp>

#include <array>

/// The in-game overlay's settings, nested in the settings record. Nothing draws an overlay; the
/// record is kept, loaded, saved and copied unchanged. The five-element arrays are indexed by
/// Settings::TalkState.
struct OverlaySettings {
	/// Which users the overlay lists.
	enum class ShowMode : qint32 { Talking = 0, Active = 1, HomeChannel = 2, LinkedChannels = 3 };
	/// Order of the list.
	enum class SortMode : qint32 { Alphabetical = 0, LastStateChange = 1 };
	/// Which of the program lists decides where the overlay is shown.
	enum class ExclusionMode : qint32 { LauncherFilter = 0, Whitelist = 1, Blacklist = 2 };

	static constexpr int talkStateCount = 5;

	bool enable_overlay;
	QString style;
	ShowMode show_mode;
	bool always_self;
	int active_time;
	SortMode sort_mode;
	float x_position;
	float y_position;
	double zoom;
	quint32 columns;
	std::array< QColor, talkStateCount > username_colors;
	QFont username_font;
	QColor channel_color;
	QFont channel_font;
	QColor fps_counter_color;
	QFont fps_counter_font;
	double box_pad;
	double box_stroke_width;
	QColor box_color;
	QColor box_fill_color;
	bool show_username;
	bool show_channel;
	bool show_mute_deaf;
	bool show_avatar;
	bool show_box;
	bool show_fps_counter;
	bool show_time;
	double username_opacity;
	double channel_opacity;
	double mute_deaf_opacity;
	double avatar_opacity;
	std::array< double, talkStateCount > user_opacities;
	double fps_counter_opacity;
	QRectF username_rectangle;
	QRectF channel_rectangle;
	QRectF mute_deaf_rectangle;
	QRectF avatar_rectangle;
	QRectF fps_counter_rectangle;
	QRectF time_rectangle;
	Qt::Alignment username_alignment;
	Qt::Alignment channel_alignment;
	Qt::Alignment mute_deaf_alignment;
	Qt::Alignment avatar_alignment;
	ExclusionMode exclusion_mode;
	QStringList launchers;
	QStringList launchers_exclude;
	QStringList whitelist;
	QStringList whitelist_exclude;
	QStringList paths;
	QStringList paths_exclude;
	QStringList blacklist;
	QStringList blacklist_exclude;

	OverlaySettings();

	/// Field-by-field equality; floating-point fields use ordinary floating-point equality, so a
	/// record holding a NaN is unequal to itself.
	bool operator==(const OverlaySettings &other) const;
	bool operator!=(const OverlaySettings &other) const { return !(*this == other); }

	/// The settings document's "overlay" object and its reader (settings/OverlaySettingsJson.cpp).
	nlohmann::json toJson() const;
	void fromJson(const nlohmann::json &object);
};

#endif
