// The settings document's "overlay" object: OverlaySettings::toJson and OverlaySettings::fromJson.

#include "settings/OverlaySettings.h"

#include "settings/SettingsEntryRead.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsValue.h"

#include <QtCore/QtDebug>

#include <nlohmann/json.hpp>

#include <variant>
#include <vector>

namespace {

using json = nlohmann::json;

using OverlayMember =
    std::variant< bool OverlaySettings::*, QString OverlaySettings::*, OverlaySettings::ShowMode OverlaySettings::*,
                  qint32 OverlaySettings::*, OverlaySettings::SortMode OverlaySettings::*, float OverlaySettings::*,
                  double OverlaySettings::*, quint32 OverlaySettings::*,
                  std::array< QColor, OverlaySettings::talkStateCount > OverlaySettings::*, QFont OverlaySettings::*,
                  QColor OverlaySettings::*, std::array< double, OverlaySettings::talkStateCount > OverlaySettings::*,
                  QRectF OverlaySettings::*, Qt::Alignment OverlaySettings::*,
                  OverlaySettings::ExclusionMode OverlaySettings::*, QStringList OverlaySettings::* >;

// Pairs one key of the overlay object with a pointer to the field it stores. The variant
// alternative is fixed by the field's type, so visiting it instantiates saveEntry and loadEntry
// for exactly that type.
struct OverlayKey {
	SettingsKey key;
	OverlayMember member;
};

/// Every member of the overlay object, in the order it is written and read.
const std::vector< OverlayKey > &overlayKeys() {
	// Built once on the first call and kept for the program's life. A field absent from this table
	// is neither written by toJson nor read by fromJson. A new OverlaySettings field therefore
	// needs an entry here as well as in the constructor and operator==.
	static const std::vector< OverlayKey > keys = {
	    {{"enable_overlay"}, &OverlaySettings::enable_overlay},
	    {{"style"}, &OverlaySettings::style},
	    {{"show_mode"}, &OverlaySettings::show_mode},
	    {{"always_self"}, &OverlaySettings::always_self},
	    {{"active_time"}, &OverlaySettings::active_time},
	    {{"sort_mode"}, &OverlaySettings::sort_mode},
	    {{"x_position"}, &OverlaySettings::x_position},
	    {{"y_position"}, &OverlaySettings::y_position},
	    {{"zoom"}, &OverlaySettings::zoom},
	    {{"columns"}, &OverlaySettings::columns},
	    {{"username_colors"}, &OverlaySettings::username_colors},
	    {{"username_font"}, &OverlaySettings::username_font},
	    {{"channel_color"}, &OverlaySettings::channel_color},
	    {{"channel_font"}, &OverlaySettings::channel_font},
	    {{"fps_counter_color"}, &OverlaySettings::fps_counter_color},
	    {{"fps_counter_font"}, &OverlaySettings::fps_counter_font},
	    {{"box_pad"}, &OverlaySettings::box_pad},
	    {{"box_stroke_width"}, &OverlaySettings::box_stroke_width},
	    {{"box_color"}, &OverlaySettings::box_color},
	    {{"box_fill_color"}, &OverlaySettings::box_fill_color},
	    {{"show_username"}, &OverlaySettings::show_username},
	    {{"show_channel"}, &OverlaySettings::show_channel},
	    {{"show_mute_deaf"}, &OverlaySettings::show_mute_deaf},
	    {{"show_avatar"}, &OverlaySettings::show_avatar},
	    {{"show_box"}, &OverlaySettings::show_box},
	    {{"show_fps_counter"}, &OverlaySettings::show_fps_counter},
	    {{"show_time"}, &OverlaySettings::show_time},
	    {{"username_opacity"}, &OverlaySettings::username_opacity},
	    {{"channel_opacity"}, &OverlaySettings::channel_opacity},
	    {{"mute_deaf_opacity"}, &OverlaySettings::mute_deaf_opacity},
	    {{"avatar_opacity"}, &OverlaySettings::avatar_opacity},
	    {{"user_opacities"}, &OverlaySettings::user_opacities},
	    {{"fps_counter_opacity"}, &OverlaySettings::fps_counter_opacity},
	    {{"username_rectangle"}, &OverlaySettings::username_rectangle},
	    {{"channel_rectangle"}, &OverlaySettings::channel_rectangle},
	    {{"mute_deaf_rectangle"}, &OverlaySettings::mute_deaf_rectangle},
	    {{"avatar_rectangle"}, &OverlaySettings::avatar_rectangle},
	    {{"fps_counter_rectangle"}, &OverlaySettings::fps_counter_rectangle},
	    {{"time_rectangle"}, &OverlaySettings::time_rectangle},
	    {{"username_alignment"}, &OverlaySettings::username_alignment},
	    {{"channel_alignment"}, &OverlaySettings::channel_alignment},
	    {{"mute_deaf_alignment"}, &OverlaySettings::mute_deaf_alignment},
	    {{"avatar_alignment"}, &OverlaySettings::avatar_alignment},
	    {{"exclusion_mode"}, &OverlaySettings::exclusion_mode},
	    {{"launchers"}, &OverlaySettings::launchers},
	    {{"launchers_exclude"}, &OverlaySettings::launchers_exclude},
	    {{"whitelist"}, &OverlaySettings::whitelist},
	    {{"whitelist_exclude"}, &OverlaySettings::whitelist_exclude},
	    {{"paths"}, &OverlaySettings::paths},
	    {{"paths_exclude"}, &OverlaySettings::paths_exclude},
	    {{"blacklist"}, &OverlaySettings::blacklist},
	    {{"blacklist_exclude"}, &OverlaySettings::blacklist_exclude},
	};
	return keys;
}

} // namespace

// Writes each table entry into a fresh object in table order. Inside the lambda, member has the
// exact pointer-to-member type, and this->*member reads that field from this record.
json OverlaySettings::toJson() const {
	json object = json::object();
	for (const OverlayKey &entry : overlayKeys()) {
		std::visit(
		    [&](auto member) {
			    try {
				    saveEntry(object, entry.key, this->*member);
			    } catch (const UnreachableSettingsCode &) {
				    // A number outside its enumeration has no spelling; the default stands in for it so
				    // that the rest of the settings can still be saved.
				    qWarning("Settings: overlay/%s holds a value without a spelling; the file keeps its default",
				             entry.key.name().c_str());
				    // The replacement value comes from a freshly default-constructed record. The
				    // live field keeps its out-of-range value; only the written object gets the
				    // default. This second saveEntry runs outside the try, so an exception from it
				    // is not caught here.
				    saveEntry(object, entry.key, OverlaySettings().*member);
			    }
		    },
		    entry.member);
	}
	return object;
}

// Reads every table entry from object one field at a time, each through its own readOrReset call.
// defaults is built once before the loop and supplies the value whenever the reset callback runs.
void OverlaySettings::fromJson(const json &object) {
	const OverlaySettings defaults;
	for (const OverlayKey &entry : overlayKeys()) {
		std::visit(
		    [&](auto member) {
			    // The selected value is copied out and passed by pointer to readOrReset, together
			    // with the full key name such as overlay/zoom. readOrReset decides whether the
			    // first callback (load into the field) or the second (copy the default) runs.
			    // loadEntry also receives the field's current value as its last argument.
			    const json value = entry.key.selectFrom(object);
			    readOrReset(
			        "overlay/" + entry.key.name(), &value,
			        [&] { loadEntry(object, entry.key, this->*member, this->*member); },
			        [&] { this->*member = defaults.*member; });
		    },
		    entry.member);
	}
}
