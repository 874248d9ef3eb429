/*
 * Finds users and channels whose names match a typed term, either as a plain substring or as a
 * regular expression, and lists them as two-line rows: the name with its match in bold, and the
 * channel path below it. Each change to the field or the options runs search, which builds a
 * SearchTerm, sorts the hits through a multimap keyed by SearchResult and replaces all rows of the
 * tree. Selecting a row moves the host's user-tree selection to the same entry. Activating a row
 * runs the configured join only while that selection still matches, then closes. Options are
 * written straight into the shared settings; disconnecting, or hiding the window by code, empties
 * the list.
 */
#include "ui/log/SearchDialog.h"

#include "core/DisplayText.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/log/LogDocument.h"
#include "ui/log/RichTextEditor.h"
#include "ui/log/SearchWindowHost.h"
#include "ui/widgets/Accessibility.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <map>
#include <vector>

namespace {

/// A key press the window passed on to the result list; when the list leaves it unused it comes
/// back to the window, which then drops it.
class ForwardedKeyEvent final : public QKeyEvent {
public:
	// Copies every field of the original press; only the dynamic type differs, and keyPressEvent
	// tests that type to recognise a key coming back from the list.
	explicit ForwardedKeyEvent(const QKeyEvent &original)
	    : QKeyEvent(original.type(), original.key(), original.modifiers(), original.nativeScanCode(),
	                original.nativeVirtualKey(), original.nativeModifiers(), original.text(), original.isAutoRepeat(),
	                static_cast< ushort >(original.count())) {}
};

/// The name with the matched part in bold; every part escaped, for the name comes from the server.
/// A name longer than the display length is cut there with an ellipsis.
QString highlightedName(const Search::SearchResult &result) {
	const QString &name = result.fullText;
	// Both match bounds are clamped to the shown length, so a match lying wholly past the cut
	// gives an empty bold element. For example, "Alexander" with begin 2 and length 3 gives
	// "Al<b>exa</b>nder".
	const int shown = std::min(int(name.size()), DisplayText::maxLength);
	const int begin = std::min(result.begin, shown);
	const int end = std::min(result.begin + result.length, shown);
	QString html = name.left(begin).toHtmlEscaped() + QStringLiteral("<b>") +
	               name.mid(begin, end - begin).toHtmlEscaped() + QStringLiteral("</b>") +
	               name.mid(end, shown - end).toHtmlEscaped();
	if (shown < name.size()) {
		html += QChar(0x2026);
	}
	return html;
}

/// Every channel of the tree below and including the root, without recursion.
QList< const Channel * > allChannels() {
	QList< const Channel * > channels;
	const Channel *root = Channel::get(0);
	if (!root) {
		return channels;
	}
	// Works as a stack: the last child pushed is visited first, so siblings come out in reverse.
	// The order does not matter, because search re-sorts every hit. Without a root channel
	// (Channel::get(0) null) the list is empty.
	std::vector< const Channel * > pending{root};
	while (!pending.empty()) {
		const Channel *channel = pending.back();
		pending.pop_back();
		channels << channel;
		for (const Channel *child : channel->children) {
			pending.push_back(child);
		}
	}
	return channels;
}

} // namespace

namespace Search {

bool SearchResult::operator<(const SearchResult &other) const {
	// Longer matches sort first, then earlier match positions. For the term "al", "Alan" (begin 0)
	// comes before "Sal" (begin 1), since both have length 2.
	if (length != other.length) {
		return length > other.length;
	}
	if (begin != other.begin) {
		return begin < other.begin;
	}
	if (const int byName = fullText.compare(other.fullText, Qt::CaseSensitive)) {
		return byName < 0;
	}
	if (const int byPath = channelHierarchy.compare(other.channelHierarchy, Qt::CaseSensitive)) {
		return byPath < 0;
	}
	// Returns true only when this is a user and the other is a channel, so two fully equal results
	// compare equivalent and the multimap keeps both.
	return type == SearchType::User && other.type == SearchType::Channel;
}

QString channelHierarchyText(const Channel &channel, bool includeSelf, const QString &separator) {
	QStringList names;
	// Walks up through the parents and prepends each name, so the root comes first. For B under A
	// under Root with "/", this gives "Root/A/B" with includeSelf and "Root/A" without it.
	for (const Channel *current = includeSelf ? &channel : channel.parent; current; current = current->parent) {
		names.prepend(current->name);
	}
	return names.join(separator);
}

SearchTerm::SearchTerm(const QString &term, bool regularExpression, bool caseSensitive)
    : m_term(term), m_regularExpression(regularExpression),
      m_case(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) {
	if (regularExpression) {
		// The pattern is compiled only in expression mode; Unicode properties let classes such as
		// \w match non-ASCII letters in names.
		QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
		if (!caseSensitive) {
			options |= QRegularExpression::CaseInsensitiveOption;
		}
		m_expression = QRegularExpression(term, options);
	}
}

bool SearchTerm::isValid() const {
	// A plain term is always valid; only a pattern that fails to compile makes the term invalid.
	return !m_regularExpression || m_expression.isValid();
}

std::optional< std::pair< int, int > > SearchTerm::match(const QString &name) const {
	int start = -1;
	int length = 0;
	if (m_regularExpression) {
		const QRegularExpressionMatch found = m_expression.match(name);
		if (found.hasMatch()) {
			start = found.capturedStart();
			length = found.capturedEnd() - start;
		}
	} else {
		start = name.indexOf(m_term, 0, m_case);
		length = m_term.size();
	}
	// A zero-length hit is rejected: "a*" matches empty at 0 in "bbb", and an empty plain term
	// gives indexOf 0 with length 0.
	if (start < 0 || length <= 0) {
		return std::nullopt;
	}
	return std::make_pair(start, length);
}

// ---- Rows and their drawing ----

SearchResultItem::SearchResultItem(const SearchResult &result, unsigned int id)
    : QTreeWidgetItem(0), m_result(result), m_id(id) {
	// Only user rows get an icon in column 0. Column 1 holds HTML, already escaped, that the
	// delegate renders instead of plain text.
	if (result.type == SearchType::User) {
		setData(0, Qt::DecorationRole, QIcon(QStringLiteral("skin:talking_off.svg")));
	}
	setData(1, Qt::DisplayRole, highlightedName(result));
	setData(1, HierarchyRole, DisplayText::cut(result.channelHierarchy).toHtmlEscaped());
	setData(1, Qt::TextAlignmentRole, static_cast< int >(Qt::AlignLeft | Qt::AlignVCenter));
	setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void SearchDialogTree::resizeEvent(QResizeEvent *event) {
	QTreeWidget::resizeEvent(event);
	// Row heights depend on the width, because the path line wraps, so the rows are laid out again
	// after every resize.
	scheduleDelayedItemsLayout();
}

QModelIndex SearchDialogTree::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
	const QModelIndex index = QTreeWidget::moveCursor(cursorAction, modifiers);
	// Up and Down land on column 1 of the new row; on_searchResultTree_currentItemChanged then
	// moves the current column back to 0.
	if ((cursorAction == MoveUp || cursorAction == MoveDown) && index.isValid()) {
		return index.sibling(index.row(), 1);
	}
	return index;
}

void SearchDialogItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
	QStyledItemDelegate::initStyleOption(option, index);
	// Keeps the icon level with the name line instead of centring it on the two-line row.
	option->decorationAlignment = Qt::AlignLeft | Qt::AlignTop;
}

void SearchDialogItemDelegate::setupDocuments(QTextDocument &name, QTextDocument &hierarchy,
                                              const QStyleOptionViewItem &option, const QModelIndex &index) {
	// The name never wraps and uses the full width. The path wraps anywhere, within the width
	// minus the 5-pixel indent that paint uses.
	QTextOption nameOption;
	nameOption.setWrapMode(QTextOption::NoWrap);
	nameOption.setTextDirection(option.direction);
	name.setDefaultTextOption(nameOption);
	name.setDefaultFont(option.font);
	name.setDocumentMargin(1);
	name.setTextWidth(option.rect.width());

	QTextOption hierarchyOption;
	hierarchyOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
	hierarchyOption.setTextDirection(option.direction);
	hierarchy.setDefaultTextOption(hierarchyOption);
	QFont smaller = option.font;
	// The path font is 80% of the item font, in points when a point size is set and in pixels
	// otherwise. For example, 9pt gives 7.2, truncated to 7pt; the result is never below 1.
	if (smaller.pointSizeF() > 0) {
		smaller.setPointSize(std::max(1, static_cast< int >(smaller.pointSizeF() * 0.8)));
	} else {
		smaller.setPixelSize(std::max(1, static_cast< int >(smaller.pixelSize() * 0.8)));
	}
	hierarchy.setDefaultFont(smaller);
	hierarchy.setDocumentMargin(1);
	hierarchy.setTextWidth(std::max(0, option.rect.width() - 5));

	// The HTML is set last, after fonts and widths, so layout happens with the final settings.
	name.setHtml(index.data(Qt::DisplayRole).toString());
	name.adjustSize();
	hierarchy.setHtml(index.data(SearchResultItem::HierarchyRole).toString());
}

void SearchDialogItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
	// The style draws the background, selection and icon with the text cleared, so the raw HTML
	// never appears; the documents then draw the text.
	QStyleOptionViewItem itemOption = option;
	initStyleOption(&itemOption, index);
	QStyle *style = itemOption.widget ? itemOption.widget->style() : QApplication::style();
	const bool hasText = !itemOption.text.isEmpty();
	itemOption.text.clear();
	style->drawControl(QStyle::CE_ItemViewItem, &itemOption, painter, itemOption.widget);
	// Rows with no text, the icon column, end after the standard drawing.
	if (!hasText) {
		return;
	}

	// The documents load nothing from outside; the texts are escaped anyway.
	LogDocument name;
	LogDocument hierarchy;
	setupDocuments(name, hierarchy, itemOption, index);
	const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &itemOption, itemOption.widget);
	// Only the name is elided; the path wraps instead.
	if (name.size().width() > textRect.width()) {
		richTextElideToWidth(&name, static_cast< unsigned int >(std::max(0, textRect.width())));
	}
	const QSizeF nameSize = name.size();
	const QSizeF hierarchySize = hierarchy.size();
	// The block is as wide as the wider line (path plus its indent) and as high as both lines
	// together. It is then aligned in the text rect by the item's display alignment.
	const QSize block(static_cast< int >(std::max(nameSize.width(), hierarchySize.width() + 5)),
	                  static_cast< int >(nameSize.height() + hierarchySize.height()));
	const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, itemOption.displayAlignment, block, textRect);
	const QRectF clip(QPointF(0, 0), textRect.size());

	painter->save();
	painter->translate(placed.topLeft());
	name.drawContents(painter, clip);
	// The path starts 5 pixels in and directly below the name; the clip is the text rect's size in
	// these shifted coordinates.
	painter->translate(5, nameSize.height());
	hierarchy.drawContents(painter, clip);
	painter->restore();
}

QSize SearchDialogItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
	QStyleOptionViewItem itemOption = option;
	initStyleOption(&itemOption, index);
	const auto *tree = qobject_cast< const QTreeView * >(itemOption.widget);
	if (tree) {
		// Lays out with the width of the last header section, so the wrapping matches what paint
		// will see.
		itemOption.rect = QRect(0, 0, tree->header()->sectionSize(tree->header()->count() - 1), tree->height());
	}
	LogDocument name;
	LogDocument hierarchy;
	setupDocuments(name, hierarchy, itemOption, index);
	// Taking the tree's width in the maximum makes each row at least as wide as the tree.
	const qreal width =
	    std::max({name.size().width(), hierarchy.size().width() + 5, tree ? static_cast< qreal >(tree->width()) : 0.0});
	return QSize(static_cast< int >(width), static_cast< int >(name.size().height() + hierarchy.size().height()));
}

// ---- The window ----

SearchDialog::SearchDialog(GlobalState &state, std::unique_ptr< SearchWindowHost > host, QWidget *parent)
    : QWidget(parent), m_state(state), m_host(std::move(host)), m_searchFieldStyle(nullptr),
      m_delegate(std::make_unique< SearchDialogItemDelegate >()) {
	// setupUi must run first, because every later step touches the widgets it creates.
	setupUi(this);
	setWindowFlags(windowFlags() | Qt::Window | Qt::WindowStaysOnTopHint);
	m_searchFieldStyle = WidgetStyleWrapper(searchField);
	connectForm();

	const Settings &settings = m_state.settings;
	// The option boxes and the options panel start from the stored settings; the click handlers
	// write them back.
	userOption->setChecked(settings.search_for_users);
	channelOption->setChecked(settings.search_for_channels);
	caseSensitiveOption->setChecked(settings.case_sensitive);
	regexOption->setChecked(settings.regex);
	searchOptionBox->setVisible(settings.display_search_options);

	searchResultTree->setContextMenuPolicy(Qt::DefaultContextMenu);
	searchResultTree->setItemDelegate(m_delegate.get());
	searchResultTree->header()->hide();
	searchResultTree->setRootIsDecorated(false);
	searchResultTree->setItemsExpandable(false);
	searchResultTree->header()->setMinimumSectionSize(0);
	const QFontMetrics metrics(searchResultTree->font());
	// Column 0 is 1.2 line heights wide, enough for the icon, which is one ascent square.
	searchResultTree->setColumnWidth(0, static_cast< int >(1.2 * metrics.height()));
	searchResultTree->setIconSize(QSize(metrics.ascent(), metrics.ascent()));

	// Without a host there is no resync hook, activation does nothing and no context menu opens.
	if (m_host) {
		connect(m_host->window(), SIGNAL(serverSynchronized()), this, SLOT(on_serverConnectionSynchronized()));
		addAction(m_host->searchAction());
	}
	// The handler may not exist yet; on_serverConnectionSynchronized calls this again.
	followConnection();
}

SearchDialog::~SearchDialog() {
	// The rows go before the delegate that draws them.
	searchResultTree->clear();
	// m_delegate is a member destroyed after this body runs, so the view is left without a pointer
	// to it.
	searchResultTree->setItemDelegate(nullptr);
}

void SearchDialog::connectForm() {
	connect(searchField, &QLineEdit::textChanged, this, &SearchDialog::on_searchField_textChanged);
	connect(searchField, &QLineEdit::returnPressed, this, &SearchDialog::on_searchField_returnPressed);
	connect(toggleOptions, &QPushButton::clicked, this, &SearchDialog::on_toggleOptions_clicked);
	connect(userOption, &QCheckBox::clicked, this, &SearchDialog::on_userOption_clicked);
	connect(channelOption, &QCheckBox::clicked, this, &SearchDialog::on_channelOption_clicked);
	connect(caseSensitiveOption, &QCheckBox::clicked, this, &SearchDialog::on_caseSensitiveOption_clicked);
	connect(regexOption, &QCheckBox::clicked, this, &SearchDialog::on_regexOption_clicked);
	connect(searchResultTree, &QTreeWidget::currentItemChanged, this,
	        &SearchDialog::on_searchResultTree_currentItemChanged);
	connect(searchResultTree, &QTreeWidget::itemActivated, this, &SearchDialog::on_searchResultTree_itemActivated);
}

void SearchDialog::followConnection() {
	if (const ServerHandlerPtr handler = m_state.serverHandler) {
		// Qt::UniqueConnection keeps repeated calls, one per server sync, from stacking duplicate
		// slots on the same handler.
		connect(handler.get(), &ServerHandler::disconnected, this, &SearchDialog::on_serverDisconnected,
		        Qt::UniqueConnection);
	}
}

QList< SearchResultItem * > SearchDialog::results() const {
	QList< SearchResultItem * > items;
	for (int i = 0; i < searchResultTree->topLevelItemCount(); ++i) {
		// The cast holds because search adds only SearchResultItem rows.
		items << static_cast< SearchResultItem * >(searchResultTree->topLevelItem(i));
	}
	return items;
}

void SearchDialog::search(const QString &term) {
	// Session id 0 is treated as not connected: nothing is searched and the list is emptied.
	if (term.isEmpty() || m_state.sessionId == 0) {
		clearSearchResults();
		return;
	}
	const Settings &settings = m_state.settings;
	const SearchTerm searchTerm(term, settings.regex, settings.case_sensitive);
	if (!searchTerm.isValid()) {
		// The red background stays until the next edit of the field, which resets it before
		// searching.
		m_searchFieldStyle.setBackgroundColor(QStringLiteral("#fc5555"));
		clearSearchResults();
		return;
	}

	// Equal results (a name twice in one channel) are all kept, in the order they were found.
	std::multimap< SearchResult, unsigned int > found;
	const QString &separator = settings.channel_name_separator;
	if (settings.search_for_users) {
		for (const ClientUser *user : ClientUser::all()) {
			if (const auto match = searchTerm.match(user->name)) {
				// A user's path includes its own channel; a channel's path below leaves the
				// channel itself out.
				SearchResult result{match->first, match->second, SearchType::User, user->name, QString()};
				if (user->channel) {
					result.channelHierarchy = channelHierarchyText(*user->channel, true, separator);
				}
				found.emplace(std::move(result), user->session);
			}
		}
	}
	if (settings.search_for_channels) {
		for (const Channel *channel : allChannels()) {
			if (const auto match = searchTerm.match(channel->name)) {
				found.emplace(SearchResult{match->first, match->second, SearchType::Channel, channel->name,
				                           channelHierarchyText(*channel, false, separator)},
				              static_cast< unsigned int >(channel->id));
			}
		}
	}

	// The old rows go only after every hit is collected, and the new rows are added in one call,
	// in multimap order.
	clearSearchResults();
	QList< QTreeWidgetItem * > items;
	items.reserve(static_cast< int >(found.size()));
	for (const auto &entry : found) {
		items << new SearchResultItem(entry.first, entry.second);
	}
	searchResultTree->addTopLevelItems(items);
}

void SearchDialog::searchAgain() {
	search(searchField->text());
}

void SearchDialog::clearSearchResults() {
	searchResultTree->clear();
}

void SearchDialog::on_searchField_textChanged(const QString &text) {
	// Clears any invalid-pattern colour first; search sets it again if the pattern is still bad.
	m_searchFieldStyle.setBackgroundColor(QString());
	search(text);
}

void SearchDialog::on_searchField_returnPressed() {
	// With no rows, Enter does nothing. Otherwise the list gets focus, the first row is chosen
	// when none is current, and that row is activated.
	if (searchResultTree->topLevelItemCount() == 0) {
		return;
	}
	searchResultTree->setFocus();
	if (!searchResultTree->currentItem()) {
		searchResultTree->setCurrentItem(searchResultTree->topLevelItem(0));
	}
	on_searchResultTree_itemActivated(searchResultTree->currentItem(), searchResultTree->currentColumn());
}

void SearchDialog::on_toggleOptions_clicked() {
	const bool show = searchOptionBox->isHidden();
	searchOptionBox->setVisible(show);
	// The panel's visibility is persisted, so the next window opens the same way.
	m_state.settings.display_search_options = show;
}

void SearchDialog::on_userOption_clicked(bool checked) {
	// Each option is stored in the shared settings and the search runs again with it.
	m_state.settings.search_for_users = checked;
	searchAgain();
}

void SearchDialog::on_channelOption_clicked(bool checked) {
	m_state.settings.search_for_channels = checked;
	searchAgain();
}

void SearchDialog::on_caseSensitiveOption_clicked(bool checked) {
	m_state.settings.case_sensitive = checked;
	searchAgain();
}

void SearchDialog::on_regexOption_clicked(bool checked) {
	m_state.settings.regex = checked;
	searchAgain();
}

void SearchDialog::on_searchResultTree_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *) {
	auto *row = static_cast< SearchResultItem * >(current);
	// Only a row with a live session is mirrored into the main tree; the tree's selection is what
	// activation and the context menu act on.
	if (!row || m_state.sessionId == 0) {
		return;
	}
	QAbstractItemView *tree = m_host ? m_host->userTree() : nullptr;
	const UserModel *model = m_host ? m_host->userModel() : nullptr;
	if (row->result().type == SearchType::User) {
		if (const ClientUser *user = ClientUser::get(row->id())) {
			const QModelIndex index = model ? model->index(user) : QModelIndex();
			if (tree && index.isValid()) {
				tree->setCurrentIndex(index);
			}
			// The accessible text describes the whole entry, and is refreshed each time the row
			// becomes current.
			row->setData(1, Qt::AccessibleTextRole, Accessibility::userToText(user, m_state.sessionId));
		}
	} else if (const Channel *channel = Channel::get(static_cast< int >(row->id()))) {
		const QModelIndex index = model ? model->index(channel) : QModelIndex();
		if (tree && index.isValid()) {
			tree->setCurrentIndex(index);
		}
		row->setData(1, Qt::AccessibleTextRole, Accessibility::channelToText(channel));
	}
	// Moves the current column back to 0 of the same row after moveCursor placed it on column 1.
	if (searchResultTree->currentColumn() == 1) {
		searchResultTree->setCurrentItem(row, 0);
	}
}

void SearchDialog::on_searchResultTree_itemActivated(QTreeWidgetItem *item, int) {
	auto *row = static_cast< SearchResultItem * >(item);
	if (!m_host || !row) {
		return;
	}
	const UserModel *model = m_host->userModel();
	const ServerHandlerPtr handler = m_state.serverHandler;
	// The main tree's selection is the found entry only while it still exists (the selection sync
	// left it unchanged otherwise): nothing else is joined in its place.
	if (row->result().type == SearchType::User) {
		ClientUser *selected = model ? model->getSelectedUser() : nullptr;
		if (selected && selected->session == row->id()) {
			// The host's context user is set only for the join call and reset right after it.
			m_host->setContextUser(selected);
			if (m_state.settings.user_action == UserAction::Join && selected->channel && handler) {
				handler->joinChannel(m_state.sessionId, static_cast< unsigned int >(selected->channel->id));
			}
			m_host->setContextUser(nullptr);
		}
	} else {
		Channel *selected = model ? model->getSelectedChannel() : nullptr;
		if (selected && static_cast< unsigned int >(selected->id) == row->id()) {
			m_host->setContextChannel(selected);
			if (m_state.settings.channel_action == ChannelAction::Join && handler) {
				handler->joinChannel(m_state.sessionId, static_cast< unsigned int >(selected->id));
			}
			m_host->setContextChannel(nullptr);
		}
	}
	// Closes whenever a host and a row exist, even when nothing was joined.
	close();
}

void SearchDialog::on_serverConnectionSynchronized() {
	// Results from before the sync may be stale, so the search runs again and the newest handler's
	// disconnect is followed.
	searchAgain();
	followConnection();
}

void SearchDialog::on_serverDisconnected() {
	clearSearchResults();
}

void SearchDialog::removeFirstResult(SearchType type, unsigned int id) {
	for (SearchResultItem *row : results()) {
		if (row->result().type == type && row->id() == id) {
			// Deleting the item removes it from the tree; returning right away means the copied
			// list is not walked past the deleted row.
			delete row;
			return;
		}
	}
}

void SearchDialog::on_clientDisconnected(unsigned int session) {
	removeFirstResult(SearchType::User, session);
}

void SearchDialog::on_channelRemoved(unsigned int channelId) {
	removeFirstResult(SearchType::Channel, channelId);
}

void SearchDialog::keyPressEvent(QKeyEvent *event) {
	// Every key is accepted here, so none travels on to the window's parent.
	event->accept();
	// A key passed on to the list that the list did not use: it ends here.
	if (dynamic_cast< ForwardedKeyEvent * >(event)) {
		return;
	}
	if (event->matches(QKeySequence::Cancel)) {
		close();
		return;
	}
	switch (event->key()) {
	case Qt::Key_Up:
	case Qt::Key_Down:
	case Qt::Key_PageUp:
	case Qt::Key_PageDown:
		// The copy is posted, not sent, so it reaches the list later from the event loop; the
		// posted event is owned by Qt from then on.
		QCoreApplication::postEvent(searchResultTree, new ForwardedKeyEvent(*event));
		break;
	default:
		break;
	}
}

void SearchDialog::contextMenuEvent(QContextMenuEvent *event) {
	// Needs a current row and a session; the host's menu then acts on the selection that
	// on_searchResultTree_currentItemChanged mirrored.
	if (!m_host || !searchResultTree->currentIndex().isValid() || m_state.sessionId == 0) {
		return;
	}
	m_host->openTreeContextMenu(event->globalPos());
	event->accept();
}

void SearchDialog::showEvent(QShowEvent *event) {
	QWidget::showEvent(event);
	// Activation and focus let the user type at once after the window appears.
	activateWindow();
	searchField->setFocus();
}

void SearchDialog::hideEvent(QHideEvent *event) {
	QWidget::hideEvent(event);
	// Only a hide from code, such as close, resets the window. Clearing the field also fires
	// textChanged, which searches the empty term and so clears the list again.
	if (!event->spontaneous()) {
		clearSearchResults();
		searchField->clear();
	}
}

} // namespace Search

#include "moc_SearchDialog.cpp"
