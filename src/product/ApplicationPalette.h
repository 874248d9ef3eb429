/*
 * Turns brushes that a style sheet assigns to the properties of a hidden widget into the
 * application-wide palette. Each setter only records its brush in a table indexed by colour role
 * and colour group: a per-role property fills all three groups at once, and a per-group property
 * fills one. When the widget receives a style change, it queues an update for the next pass of the
 * event loop. That update copies the palette captured at construction, overlays every recorded
 * brush, installs the result with QApplication::setPalette and then clears the table. So each
 * update reflects only what was assigned since the previous one, and the getters read that same
 * table rather than the installed palette.
 */
#ifndef DRENOT_PRODUCT_APPLICATIONPALETTE_H_
#define DRENOT_PRODUCT_APPLICATIONPALETTE_H_

#include <QtGui/QBrush>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include <array>
#include <optional>

/// Lets a style sheet set the application palette: a rule for `ApplicationPalette` assigns brushes
/// to its properties (one per colour role, and one per role and colour group), and after each
/// style change the carrier installs the base palette with exactly those brushes for the whole
/// application. Never shown; start-up creates one before the first style sheet is set.
class ApplicationPalette : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(ApplicationPalette)
	Q_PROPERTY(QBrush windowtext READ get_windowtext WRITE set_windowtext)
	Q_PROPERTY(QBrush windowtext_active READ get_windowtext_active WRITE set_windowtext_active)
	Q_PROPERTY(QBrush windowtext_disabled READ get_windowtext_disabled WRITE set_windowtext_disabled)
	Q_PROPERTY(QBrush windowtext_inactive READ get_windowtext_inactive WRITE set_windowtext_inactive)
	Q_PROPERTY(QBrush button READ get_button WRITE set_button)
	Q_PROPERTY(QBrush button_active READ get_button_active WRITE set_button_active)
	Q_PROPERTY(QBrush button_disabled READ get_button_disabled WRITE set_button_disabled)
	Q_PROPERTY(QBrush button_inactive READ get_button_inactive WRITE set_button_inactive)
	Q_PROPERTY(QBrush light READ get_light WRITE set_light)
	Q_PROPERTY(QBrush light_active READ get_light_active WRITE set_light_active)
	Q_PROPERTY(QBrush light_disabled READ get_light_disabled WRITE set_light_disabled)
	Q_PROPERTY(QBrush light_inactive READ get_light_inactive WRITE set_light_inactive)
	Q_PROPERTY(QBrush midlight READ get_midlight WRITE set_midlight)
	Q_PROPERTY(QBrush midlight_active READ get_midlight_active WRITE set_midlight_active)
	Q_PROPERTY(QBrush midlight_disabled READ get_midlight_disabled WRITE set_midlight_disabled)
	Q_PROPERTY(QBrush midlight_inactive READ get_midlight_inactive WRITE set_midlight_inactive)
	Q_PROPERTY(QBrush dark READ get_dark WRITE set_dark)
	Q_PROPERTY(QBrush dark_active READ get_dark_active WRITE set_dark_active)
	Q_PROPERTY(QBrush dark_disabled READ get_dark_disabled WRITE set_dark_disabled)
	Q_PROPERTY(QBrush dark_inactive READ get_dark_inactive WRITE set_dark_inactive)
	Q_PROPERTY(QBrush mid READ get_mid WRITE set_mid)
	Q_PROPERTY(QBrush mid_active READ get_mid_active WRITE set_mid_active)
	Q_PROPERTY(QBrush mid_disabled READ get_mid_disabled WRITE set_mid_disabled)
	Q_PROPERTY(QBrush mid_inactive READ get_mid_inactive WRITE set_mid_inactive)
	Q_PROPERTY(QBrush text READ get_text WRITE set_text)
	Q_PROPERTY(QBrush text_active READ get_text_active WRITE set_text_active)
	Q_PROPERTY(QBrush text_disabled READ get_text_disabled WRITE set_text_disabled)
	Q_PROPERTY(QBrush text_inactive READ get_text_inactive WRITE set_text_inactive)
	Q_PROPERTY(QBrush brighttext READ get_brighttext WRITE set_brighttext)
	Q_PROPERTY(QBrush brighttext_active READ get_brighttext_active WRITE set_brighttext_active)
	Q_PROPERTY(QBrush brighttext_disabled READ get_brighttext_disabled WRITE set_brighttext_disabled)
	Q_PROPERTY(QBrush brighttext_inactive READ get_brighttext_inactive WRITE set_brighttext_inactive)
	Q_PROPERTY(QBrush buttontext READ get_buttontext WRITE set_buttontext)
	Q_PROPERTY(QBrush buttontext_active READ get_buttontext_active WRITE set_buttontext_active)
	Q_PROPERTY(QBrush buttontext_disabled READ get_buttontext_disabled WRITE set_buttontext_disabled)
	Q_PROPERTY(QBrush buttontext_inactive READ get_buttontext_inactive WRITE set_buttontext_inactive)
	Q_PROPERTY(QBrush base READ get_base WRITE set_base)
	Q_PROPERTY(QBrush base_active READ get_base_active WRITE set_base_active)
	Q_PROPERTY(QBrush base_disabled READ get_base_disabled WRITE set_base_disabled)
	Q_PROPERTY(QBrush base_inactive READ get_base_inactive WRITE set_base_inactive)
	Q_PROPERTY(QBrush window READ get_window WRITE set_window)
	Q_PROPERTY(QBrush window_active READ get_window_active WRITE set_window_active)
	Q_PROPERTY(QBrush window_disabled READ get_window_disabled WRITE set_window_disabled)
	Q_PROPERTY(QBrush window_inactive READ get_window_inactive WRITE set_window_inactive)
	Q_PROPERTY(QBrush shadow READ get_shadow WRITE set_shadow)
	Q_PROPERTY(QBrush shadow_active READ get_shadow_active WRITE set_shadow_active)
	Q_PROPERTY(QBrush shadow_disabled READ get_shadow_disabled WRITE set_shadow_disabled)
	Q_PROPERTY(QBrush shadow_inactive READ get_shadow_inactive WRITE set_shadow_inactive)
	Q_PROPERTY(QBrush highlight READ get_highlight WRITE set_highlight)
	Q_PROPERTY(QBrush highlight_active READ get_highlight_active WRITE set_highlight_active)
	Q_PROPERTY(QBrush highlight_disabled READ get_highlight_disabled WRITE set_highlight_disabled)
	Q_PROPERTY(QBrush highlight_inactive READ get_highlight_inactive WRITE set_highlight_inactive)
	Q_PROPERTY(QBrush highlightedtext READ get_highlightedtext WRITE set_highlightedtext)
	Q_PROPERTY(QBrush highlightedtext_active READ get_highlightedtext_active WRITE set_highlightedtext_active)
	Q_PROPERTY(QBrush highlightedtext_disabled READ get_highlightedtext_disabled WRITE set_highlightedtext_disabled)
	Q_PROPERTY(QBrush highlightedtext_inactive READ get_highlightedtext_inactive WRITE set_highlightedtext_inactive)
	Q_PROPERTY(QBrush link READ get_link WRITE set_link)
	Q_PROPERTY(QBrush link_active READ get_link_active WRITE set_link_active)
	Q_PROPERTY(QBrush link_disabled READ get_link_disabled WRITE set_link_disabled)
	Q_PROPERTY(QBrush link_inactive READ get_link_inactive WRITE set_link_inactive)
	Q_PROPERTY(QBrush linkvisited READ get_linkvisited WRITE set_linkvisited)
	Q_PROPERTY(QBrush linkvisited_active READ get_linkvisited_active WRITE set_linkvisited_active)
	Q_PROPERTY(QBrush linkvisited_disabled READ get_linkvisited_disabled WRITE set_linkvisited_disabled)
	Q_PROPERTY(QBrush linkvisited_inactive READ get_linkvisited_inactive WRITE set_linkvisited_inactive)
	Q_PROPERTY(QBrush alternatebase READ get_alternatebase WRITE set_alternatebase)
	Q_PROPERTY(QBrush alternatebase_active READ get_alternatebase_active WRITE set_alternatebase_active)
	Q_PROPERTY(QBrush alternatebase_disabled READ get_alternatebase_disabled WRITE set_alternatebase_disabled)
	Q_PROPERTY(QBrush alternatebase_inactive READ get_alternatebase_inactive WRITE set_alternatebase_inactive)
	Q_PROPERTY(QBrush tooltipbase READ get_tooltipbase WRITE set_tooltipbase)
	Q_PROPERTY(QBrush tooltipbase_active READ get_tooltipbase_active WRITE set_tooltipbase_active)
	Q_PROPERTY(QBrush tooltipbase_disabled READ get_tooltipbase_disabled WRITE set_tooltipbase_disabled)
	Q_PROPERTY(QBrush tooltipbase_inactive READ get_tooltipbase_inactive WRITE set_tooltipbase_inactive)
	Q_PROPERTY(QBrush tooltiptext READ get_tooltiptext WRITE set_tooltiptext)
	Q_PROPERTY(QBrush tooltiptext_active READ get_tooltiptext_active WRITE set_tooltiptext_active)
	Q_PROPERTY(QBrush tooltiptext_disabled READ get_tooltiptext_disabled WRITE set_tooltiptext_disabled)
	Q_PROPERTY(QBrush tooltiptext_inactive READ get_tooltiptext_inactive WRITE set_tooltiptext_inactive)

public:
	// Captures QApplication::palette() as it is at this moment as the base of every later update.
	// A palette that other code installs after construction is therefore replaced at the next
	// style change by this base plus the sheet's brushes.
	explicit ApplicationPalette(QWidget *parent = nullptr);
	~ApplicationPalette() override;

	// Reads the three per-group properties by name through the meta-object, so the string passed
	// must equal the property prefix. With windowtext_active and windowtext_inactive red but
	// windowtext_disabled grey, the three QVariants differ and this returns an empty brush. With
	// none set, all three hold empty brushes and compare equal, so an empty brush comes back as
	// well.
	QBrush get_windowtext() const { return allGroups("windowtext"); }
	// Writes the same brush into the Active, Disabled and Inactive slots of WindowText. If a sheet
	// also sets a per-group property of this role, whichever setter runs later decides that
	// group's brush; for example, red then windowtext_disabled grey leaves the slots red, grey,
	// red.
	void set_windowtext(const QBrush &brush) { setAllGroups(QPalette::WindowText, brush); }
	// Returns an empty brush both when nothing has been stored and after an update has cleared the
	// table, so it never reports the palette actually installed.
	QBrush get_windowtext_active() const { return stored(QPalette::WindowText, QPalette::Active); }
	// Stores even an empty brush. A stored QBrush() counts as set and is written into the palette
	// at the next update, unlike an unset slot, which leaves the base brush in place.
	void set_windowtext_active(const QBrush &brush) { store(QPalette::WindowText, QPalette::Active, brush); }
	QBrush get_windowtext_disabled() const { return stored(QPalette::WindowText, QPalette::Disabled); }
	void set_windowtext_disabled(const QBrush &brush) { store(QPalette::WindowText, QPalette::Disabled, brush); }
	QBrush get_windowtext_inactive() const { return stored(QPalette::WindowText, QPalette::Inactive); }
	void set_windowtext_inactive(const QBrush &brush) { store(QPalette::WindowText, QPalette::Inactive, brush); }
	// The remaining eighteen roles repeat the windowtext pattern: the all-group getter goes
	// through allGroups with the role's property prefix, and the per-group accessors index the
	// table directly with the role and group.
	QBrush get_button() const { return allGroups("button"); }
	void set_button(const QBrush &brush) { setAllGroups(QPalette::Button, brush); }
	QBrush get_button_active() const { return stored(QPalette::Button, QPalette::Active); }
	void set_button_active(const QBrush &brush) { store(QPalette::Button, QPalette::Active, brush); }
	QBrush get_button_disabled() const { return stored(QPalette::Button, QPalette::Disabled); }
	void set_button_disabled(const QBrush &brush) { store(QPalette::Button, QPalette::Disabled, brush); }
	QBrush get_button_inactive() const { return stored(QPalette::Button, QPalette::Inactive); }
	void set_button_inactive(const QBrush &brush) { store(QPalette::Button, QPalette::Inactive, brush); }
	QBrush get_light() const { return allGroups("light"); }
	void set_light(const QBrush &brush) { setAllGroups(QPalette::Light, brush); }
	QBrush get_light_active() const { return stored(QPalette::Light, QPalette::Active); }
	void set_light_active(const QBrush &brush) { store(QPalette::Light, QPalette::Active, brush); }
	QBrush get_light_disabled() const { return stored(QPalette::Light, QPalette::Disabled); }
	void set_light_disabled(const QBrush &brush) { store(QPalette::Light, QPalette::Disabled, brush); }
	QBrush get_light_inactive() const { return stored(QPalette::Light, QPalette::Inactive); }
	void set_light_inactive(const QBrush &brush) { store(QPalette::Light, QPalette::Inactive, brush); }
	QBrush get_midlight() const { return allGroups("midlight"); }
	void set_midlight(const QBrush &brush) { setAllGroups(QPalette::Midlight, brush); }
	QBrush get_midlight_active() const { return stored(QPalette::Midlight, QPalette::Active); }
	void set_midlight_active(const QBrush &brush) { store(QPalette::Midlight, QPalette::Active, brush); }
	QBrush get_midlight_disabled() const { return stored(QPalette::Midlight, QPalette::Disabled); }
	void set_midlight_disabled(const QBrush &brush) { store(QPalette::Midlight, QPalette::Disabled, brush); }
	QBrush get_midlight_inactive() const { return stored(QPalette::Midlight, QPalette::Inactive); }
	void set_midlight_inactive(const QBrush &brush) { store(QPalette::Midlight, QPalette::Inactive, brush); }
	QBrush get_dark() const { return allGroups("dark"); }
	void set_dark(const QBrush &brush) { setAllGroups(QPalette::Dark, brush); }
	QBrush get_dark_active() const { return stored(QPalette::Dark, QPalette::Active); }
	void set_dark_active(const QBrush &brush) { store(QPalette::Dark, QPalette::Active, brush); }
	QBrush get_dark_disabled() const { return stored(QPalette::Dark, QPalette::Disabled); }
	void set_dark_disabled(const QBrush &brush) { store(QPalette::Dark, QPalette::Disabled, brush); }
	QBrush get_dark_inactive() const { return stored(QPalette::Dark, QPalette::Inactive); }
	void set_dark_inactive(const QBrush &brush) { store(QPalette::Dark, QPalette::Inactive, brush); }
	QBrush get_mid() const { return allGroups("mid"); }
	void set_mid(const QBrush &brush) { setAllGroups(QPalette::Mid, brush); }
	QBrush get_mid_active() const { return stored(QPalette::Mid, QPalette::Active); }
	void set_mid_active(const QBrush &brush) { store(QPalette::Mid, QPalette::Active, brush); }
	QBrush get_mid_disabled() const { return stored(QPalette::Mid, QPalette::Disabled); }
	void set_mid_disabled(const QBrush &brush) { store(QPalette::Mid, QPalette::Disabled, brush); }
	QBrush get_mid_inactive() const { return stored(QPalette::Mid, QPalette::Inactive); }
	void set_mid_inactive(const QBrush &brush) { store(QPalette::Mid, QPalette::Inactive, brush); }
	QBrush get_text() const { return allGroups("text"); }
	void set_text(const QBrush &brush) { setAllGroups(QPalette::Text, brush); }
	QBrush get_text_active() const { return stored(QPalette::Text, QPalette::Active); }
	void set_text_active(const QBrush &brush) { store(QPalette::Text, QPalette::Active, brush); }
	QBrush get_text_disabled() const { return stored(QPalette::Text, QPalette::Disabled); }
	void set_text_disabled(const QBrush &brush) { store(QPalette::Text, QPalette::Disabled, brush); }
	QBrush get_text_inactive() const { return stored(QPalette::Text, QPalette::Inactive); }
	void set_text_inactive(const QBrush &brush) { store(QPalette::Text, QPalette::Inactive, brush); }
	QBrush get_brighttext() const { return allGroups("brighttext"); }
	void set_brighttext(const QBrush &brush) { setAllGroups(QPalette::BrightText, brush); }
	QBrush get_brighttext_active() const { return stored(QPalette::BrightText, QPalette::Active); }
	void set_brighttext_active(const QBrush &brush) { store(QPalette::BrightText, QPalette::Active, brush); }
	QBrush get_brighttext_disabled() const { return stored(QPalette::BrightText, QPalette::Disabled); }
	void set_brighttext_disabled(const QBrush &brush) { store(QPalette::BrightText, QPalette::Disabled, brush); }
	QBrush get_brighttext_inactive() const { return stored(QPalette::BrightText, QPalette::Inactive); }
	void set_brighttext_inactive(const QBrush &brush) { store(QPalette::BrightText, QPalette::Inactive, brush); }
	QBrush get_buttontext() const { return allGroups("buttontext"); }
	void set_buttontext(const QBrush &brush) { setAllGroups(QPalette::ButtonText, brush); }
	QBrush get_buttontext_active() const { return stored(QPalette::ButtonText, QPalette::Active); }
	void set_buttontext_active(const QBrush &brush) { store(QPalette::ButtonText, QPalette::Active, brush); }
	QBrush get_buttontext_disabled() const { return stored(QPalette::ButtonText, QPalette::Disabled); }
	void set_buttontext_disabled(const QBrush &brush) { store(QPalette::ButtonText, QPalette::Disabled, brush); }
	QBrush get_buttontext_inactive() const { return stored(QPalette::ButtonText, QPalette::Inactive); }
	void set_buttontext_inactive(const QBrush &brush) { store(QPalette::ButtonText, QPalette::Inactive, brush); }
	// The base property sets the Base colour role; it has nothing to do with m_base, the palette
	// captured at construction.
	QBrush get_base() const { return allGroups("base"); }
	void set_base(const QBrush &brush) { setAllGroups(QPalette::Base, brush); }
	QBrush get_base_active() const { return stored(QPalette::Base, QPalette::Active); }
	void set_base_active(const QBrush &brush) { store(QPalette::Base, QPalette::Active, brush); }
	QBrush get_base_disabled() const { return stored(QPalette::Base, QPalette::Disabled); }
	void set_base_disabled(const QBrush &brush) { store(QPalette::Base, QPalette::Disabled, brush); }
	QBrush get_base_inactive() const { return stored(QPalette::Base, QPalette::Inactive); }
	void set_base_inactive(const QBrush &brush) { store(QPalette::Base, QPalette::Inactive, brush); }
	QBrush get_window() const { return allGroups("window"); }
	void set_window(const QBrush &brush) { setAllGroups(QPalette::Window, brush); }
	QBrush get_window_active() const { return stored(QPalette::Window, QPalette::Active); }
	void set_window_active(const QBrush &brush) { store(QPalette::Window, QPalette::Active, brush); }
	QBrush get_window_disabled() const { return stored(QPalette::Window, QPalette::Disabled); }
	void set_window_disabled(const QBrush &brush) { store(QPalette::Window, QPalette::Disabled, brush); }
	QBrush get_window_inactive() const { return stored(QPalette::Window, QPalette::Inactive); }
	void set_window_inactive(const QBrush &brush) { store(QPalette::Window, QPalette::Inactive, brush); }
	QBrush get_shadow() const { return allGroups("shadow"); }
	void set_shadow(const QBrush &brush) { setAllGroups(QPalette::Shadow, brush); }
	QBrush get_shadow_active() const { return stored(QPalette::Shadow, QPalette::Active); }
	void set_shadow_active(const QBrush &brush) { store(QPalette::Shadow, QPalette::Active, brush); }
	QBrush get_shadow_disabled() const { return stored(QPalette::Shadow, QPalette::Disabled); }
	void set_shadow_disabled(const QBrush &brush) { store(QPalette::Shadow, QPalette::Disabled, brush); }
	QBrush get_shadow_inactive() const { return stored(QPalette::Shadow, QPalette::Inactive); }
	void set_shadow_inactive(const QBrush &brush) { store(QPalette::Shadow, QPalette::Inactive, brush); }
	QBrush get_highlight() const { return allGroups("highlight"); }
	void set_highlight(const QBrush &brush) { setAllGroups(QPalette::Highlight, brush); }
	QBrush get_highlight_active() const { return stored(QPalette::Highlight, QPalette::Active); }
	void set_highlight_active(const QBrush &brush) { store(QPalette::Highlight, QPalette::Active, brush); }
	QBrush get_highlight_disabled() const { return stored(QPalette::Highlight, QPalette::Disabled); }
	void set_highlight_disabled(const QBrush &brush) { store(QPalette::Highlight, QPalette::Disabled, brush); }
	QBrush get_highlight_inactive() const { return stored(QPalette::Highlight, QPalette::Inactive); }
	void set_highlight_inactive(const QBrush &brush) { store(QPalette::Highlight, QPalette::Inactive, brush); }
	QBrush get_highlightedtext() const { return allGroups("highlightedtext"); }
	void set_highlightedtext(const QBrush &brush) { setAllGroups(QPalette::HighlightedText, brush); }
	QBrush get_highlightedtext_active() const { return stored(QPalette::HighlightedText, QPalette::Active); }
	void set_highlightedtext_active(const QBrush &brush) { store(QPalette::HighlightedText, QPalette::Active, brush); }
	QBrush get_highlightedtext_disabled() const { return stored(QPalette::HighlightedText, QPalette::Disabled); }
	void set_highlightedtext_disabled(const QBrush &brush) {
		store(QPalette::HighlightedText, QPalette::Disabled, brush);
	}
	QBrush get_highlightedtext_inactive() const { return stored(QPalette::HighlightedText, QPalette::Inactive); }
	void set_highlightedtext_inactive(const QBrush &brush) {
		store(QPalette::HighlightedText, QPalette::Inactive, brush);
	}
	QBrush get_link() const { return allGroups("link"); }
	void set_link(const QBrush &brush) { setAllGroups(QPalette::Link, brush); }
	QBrush get_link_active() const { return stored(QPalette::Link, QPalette::Active); }
	void set_link_active(const QBrush &brush) { store(QPalette::Link, QPalette::Active, brush); }
	QBrush get_link_disabled() const { return stored(QPalette::Link, QPalette::Disabled); }
	void set_link_disabled(const QBrush &brush) { store(QPalette::Link, QPalette::Disabled, brush); }
	QBrush get_link_inactive() const { return stored(QPalette::Link, QPalette::Inactive); }
	void set_link_inactive(const QBrush &brush) { store(QPalette::Link, QPalette::Inactive, brush); }
	QBrush get_linkvisited() const { return allGroups("linkvisited"); }
	void set_linkvisited(const QBrush &brush) { setAllGroups(QPalette::LinkVisited, brush); }
	QBrush get_linkvisited_active() const { return stored(QPalette::LinkVisited, QPalette::Active); }
	void set_linkvisited_active(const QBrush &brush) { store(QPalette::LinkVisited, QPalette::Active, brush); }
	QBrush get_linkvisited_disabled() const { return stored(QPalette::LinkVisited, QPalette::Disabled); }
	void set_linkvisited_disabled(const QBrush &brush) { store(QPalette::LinkVisited, QPalette::Disabled, brush); }
	QBrush get_linkvisited_inactive() const { return stored(QPalette::LinkVisited, QPalette::Inactive); }
	void set_linkvisited_inactive(const QBrush &brush) { store(QPalette::LinkVisited, QPalette::Inactive, brush); }
	QBrush get_alternatebase() const { return allGroups("alternatebase"); }
	void set_alternatebase(const QBrush &brush) { setAllGroups(QPalette::AlternateBase, brush); }
	QBrush get_alternatebase_active() const { return stored(QPalette::AlternateBase, QPalette::Active); }
	void set_alternatebase_active(const QBrush &brush) { store(QPalette::AlternateBase, QPalette::Active, brush); }
	QBrush get_alternatebase_disabled() const { return stored(QPalette::AlternateBase, QPalette::Disabled); }
	void set_alternatebase_disabled(const QBrush &brush) { store(QPalette::AlternateBase, QPalette::Disabled, brush); }
	QBrush get_alternatebase_inactive() const { return stored(QPalette::AlternateBase, QPalette::Inactive); }
	void set_alternatebase_inactive(const QBrush &brush) { store(QPalette::AlternateBase, QPalette::Inactive, brush); }
	QBrush get_tooltipbase() const { return allGroups("tooltipbase"); }
	void set_tooltipbase(const QBrush &brush) { setAllGroups(QPalette::ToolTipBase, brush); }
	QBrush get_tooltipbase_active() const { return stored(QPalette::ToolTipBase, QPalette::Active); }
	void set_tooltipbase_active(const QBrush &brush) { store(QPalette::ToolTipBase, QPalette::Active, brush); }
	QBrush get_tooltipbase_disabled() const { return stored(QPalette::ToolTipBase, QPalette::Disabled); }
	void set_tooltipbase_disabled(const QBrush &brush) { store(QPalette::ToolTipBase, QPalette::Disabled, brush); }
	QBrush get_tooltipbase_inactive() const { return stored(QPalette::ToolTipBase, QPalette::Inactive); }
	void set_tooltipbase_inactive(const QBrush &brush) { store(QPalette::ToolTipBase, QPalette::Inactive, brush); }
	// ToolTipText is the highest role with a slot, since roleCount is derived from it; any role
	// whose enum value is above it has no row in the table.
	QBrush get_tooltiptext() const { return allGroups("tooltiptext"); }
	void set_tooltiptext(const QBrush &brush) { setAllGroups(QPalette::ToolTipText, brush); }
	QBrush get_tooltiptext_active() const { return stored(QPalette::ToolTipText, QPalette::Active); }
	void set_tooltiptext_active(const QBrush &brush) { store(QPalette::ToolTipText, QPalette::Active, brush); }
	QBrush get_tooltiptext_disabled() const { return stored(QPalette::ToolTipText, QPalette::Disabled); }
	void set_tooltiptext_disabled(const QBrush &brush) { store(QPalette::ToolTipText, QPalette::Disabled, brush); }
	QBrush get_tooltiptext_inactive() const { return stored(QPalette::ToolTipText, QPalette::Inactive); }
	void set_tooltiptext_inactive(const QBrush &brush) { store(QPalette::ToolTipText, QPalette::Inactive, brush); }

public slots:
	// Starts from the base palette each time, so a role or group with no brush recorded since the
	// last update falls back to the base rather than keeping the brush of an earlier sheet. It
	// logs a warning-level message on each run, installs the palette for the whole application and
	// then empties the table. As a public slot it can also be called directly; with an empty table
	// it installs the base palette unchanged.
	void updateApplicationPalette();
	// Clears every slot without touching the installed palette. Afterwards all getters return
	// empty brushes until the next polish assigns the properties again, and an update that runs
	// before then installs the base palette alone.
	void resetAllProperties();

protected:
	// Lets QWidget handle the event first and returns its result. On a style change it queues
	// updateApplicationPalette with a zero-delay single-shot timer tied to this object. The call
	// therefore runs once control returns to the event loop, after the new sheet's property
	// assignments, and is dropped if the widget is destroyed first.
	bool event(QEvent *event) override;

private:
	// The table is indexed directly by the ColorRole value, so it has one row per value from
	// WindowText (0) up to ToolTipText. NoRole falls inside that range and gets a row that no
	// setter writes, while PlaceholderText lies above it and has no row.
	static constexpr int roleCount = QPalette::ToolTipText + 1;
	// Indexed by the ColorGroup value, which fits only Active, Disabled and Inactive. Callers of
	// stored and store must pass one of these three, because std::array's operator[] does not
	// check the index.
	static constexpr int groupCount = 3; // Active, Disabled, Inactive

	// Backs every per-group getter; it reads the slot without changing it and turns an unset
	// optional into a default-constructed brush.
	QBrush stored(QPalette::ColorRole role, QPalette::ColorGroup group) const;
	// Overwrites any earlier brush in the slot, so the last assignment between two updates wins.
	void store(QPalette::ColorRole role, QPalette::ColorGroup group, const QBrush &brush);
	// Stores the same brush in Active, Disabled and Inactive, in that order; these are exactly the
	// three groups that allGroups compares.
	void setAllGroups(QPalette::ColorRole role, const QBrush &brush);
	/// The brush of a role when its three groups agree, else an empty brush.
	QBrush allGroups(const char *roleName) const;

	// Copied once in the constructor and never modified. Every update starts from a fresh copy of
	// it, so brushes from earlier sheets never accumulate.
	const QPalette m_base;
	// Holds one optional brush per role and group; an empty optional means nothing was assigned
	// since the last update, and such slots leave the base brush untouched. The setters fill it
	// during polish, and resetAllProperties empties it after each update.
	std::array< std::array< std::optional< QBrush >, groupCount >, roleCount > m_brushes;
};

#endif
