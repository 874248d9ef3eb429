/*
 * Gives the overlay record its starting values and its field-by-field equality. The constructor
 * sets every field except style and the eight program lists, which start empty from their default
 * constructors. operator== compares each field the header declares, including those, and stops at
 * the first field that differs. The two five-element arrays are compared through a small helper.
 */
#include "settings/OverlaySettings.h"

#include <algorithm>

namespace {
// Compares two arrays of the same length element by element with T's operator==. Both parameter
// types share N, so b always holds as many elements as the range read from a, and std::equal never
// reads past b's end. For the double array, a NaN element makes the arrays unequal.
template < typename T, std::size_t N > bool elementsEqual(const std::array< T, N > &a, const std::array< T, N > &b) {
	return std::equal(a.begin(), a.end(), b.begin());
}
} // namespace

// Members are initialized in header order, not in this list's order. username_font is declared
// before channel_font and fps_counter_font, so both copy the finished Verdana 20 font. box_pad is
// 1/256 = 0.00390625. Widened from float, 0.05f is not exactly the double 0.05, so a record whose
// fps_counter_rectangle was built from the double literal would compare unequal to these defaults.
OverlaySettings::OverlaySettings()
    : enable_overlay(false), show_mode(ShowMode::LinkedChannels), always_self(true), active_time(5),
      sort_mode(SortMode::Alphabetical), x_position(1.0f), y_position(0.0f), zoom(0.875),
      columns(1), username_colors{QColor(170, 170, 170), QColor(255, 255, 255), QColor(128, 255, 128),
                                  QColor(255, 128, 255), QColor(170, 170, 170)},
      username_font(QStringLiteral("Verdana"), 20), channel_color(255, 255, 128), channel_font(username_font),
      fps_counter_color(Qt::white), fps_counter_font(username_font), box_pad(1.0 / 256.0), box_stroke_width(0.0),
      box_color(0, 0, 0, 224), box_fill_color(0, 0, 0), show_username(true), show_channel(false), show_mute_deaf(true),
      show_avatar(true), show_box(true), show_fps_counter(false), show_time(false), username_opacity(1.0),
      channel_opacity(0.875), mute_deaf_opacity(0.875),
      avatar_opacity(1.0), user_opacities{0.5, 0.875, 0.875, 0.875, 0.5}, fps_counter_opacity(0.75),
      username_rectangle(0.015625, -0.015625, 0.25, 0.03125), channel_rectangle(0.03125, -0.015625, 0.1875, 0.015625),
      mute_deaf_rectangle(0.234375, -0.015625, 0.03125, 0.03125),
      avatar_rectangle(-0.03125, -0.015625, 0.03125, 0.03125),
      // These two take their y and height from single-precision constants, widened.
      fps_counter_rectangle(0.0, static_cast< double >(0.05f), -1.0, static_cast< double >(0.023438f)),
      time_rectangle(0.0, 0.0, -1.0, static_cast< double >(0.023438f)),
      username_alignment(Qt::AlignLeft | Qt::AlignVCenter), channel_alignment(Qt::AlignLeft | Qt::AlignTop),
      mute_deaf_alignment(Qt::AlignRight | Qt::AlignVCenter), avatar_alignment(Qt::AlignCenter),
      exclusion_mode(ExclusionMode::LauncherFilter) {}

bool OverlaySettings::operator==(const OverlaySettings &other) const {
	// Exact comparison throughout: floats and doubles must be numerically equal with no tolerance.
	// QFont and QColor use their own operator==. The string lists must hold the same strings in
	// the same order.
	return enable_overlay == other.enable_overlay && style == other.style && show_mode == other.show_mode &&
	       always_self == other.always_self && active_time == other.active_time && sort_mode == other.sort_mode &&
	       x_position == other.x_position && y_position == other.y_position && zoom == other.zoom &&
	       columns == other.columns && elementsEqual(username_colors, other.username_colors) &&
	       username_font == other.username_font && channel_color == other.channel_color &&
	       channel_font == other.channel_font && fps_counter_color == other.fps_counter_color &&
	       fps_counter_font == other.fps_counter_font && box_pad == other.box_pad &&
	       box_stroke_width == other.box_stroke_width && box_color == other.box_color &&
	       box_fill_color == other.box_fill_color && show_username == other.show_username &&
	       show_channel == other.show_channel && show_mute_deaf == other.show_mute_deaf &&
	       show_avatar == other.show_avatar && show_box == other.show_box &&
	       show_fps_counter == other.show_fps_counter && show_time == other.show_time &&
	       username_opacity == other.username_opacity && channel_opacity == other.channel_opacity &&
	       mute_deaf_opacity == other.mute_deaf_opacity && avatar_opacity == other.avatar_opacity &&
	       elementsEqual(user_opacities, other.user_opacities) && fps_counter_opacity == other.fps_counter_opacity &&
	       username_rectangle == other.username_rectangle && channel_rectangle == other.channel_rectangle &&
	       mute_deaf_rectangle == other.mute_deaf_rectangle && avatar_rectangle == other.avatar_rectangle &&
	       fps_counter_rectangle == other.fps_counter_rectangle && time_rectangle == other.time_rectangle &&
	       username_alignment == other.username_alignment && channel_alignment == other.channel_alignment &&
	       mute_deaf_alignment == other.mute_deaf_alignment && avatar_alignment == other.avatar_alignment &&
	       exclusion_mode == other.exclusion_mode && launchers == other.launchers &&
	       launchers_exclude == other.launchers_exclude && whitelist == other.whitelist &&
	       whitelist_exclude == other.whitelist_exclude && paths == other.paths &&
	       paths_exclude == other.paths_exclude && blacklist == other.blacklist &&
	       blacklist_exclude == other.blacklist_exclude;
}
