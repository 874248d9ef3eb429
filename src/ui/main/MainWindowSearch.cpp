// The main window's search window: made on first use, placed, and shown or hidden by the search
// action and its global shortcut.

#include "model/UserModel.h"
#include "settings/GlobalState.h"
#include "ui/log/SearchDialog.h"
#include "ui/log/SearchWindowHost.h"
#include "ui/main/MainWindow.h"
#include "ui/main/UserTreeContextMenu.h"

#include <QtGui/QGuiApplication>

namespace {

/// The main window as the search window uses it.
class MainWindowSearchHost final : public SearchWindowHost {
public:
	explicit MainWindowSearchHost(MainWindow &window) : m_window(window) {}

	QObject *window() const override { return &m_window; }
	QAction *searchAction() const override { return m_window.qaSearch; }
	QAbstractItemView *userTree() const override { return m_window.qtvUsers; }
	UserModel *userModel() const override { return m_window.userModel; }
	void setContextUser(ClientUser *user) override { m_window.contextUser = user; }
	void setContextChannel(Channel *channel) override { m_window.contextChannel = channel; }
	void openTreeContextMenu(const QPoint &globalPos) override { requestUserTreeContextMenu(m_window, globalPos); }

private:
	MainWindow &m_window;
};

} // namespace

void MainWindow::toggleSearchDialogVisibility() {
	if (!g_globalState) {
		return;
	}
	if (!searchDialog) {
		searchDialog = new Search::SearchDialog(*g_globalState, std::make_unique< MainWindowSearchHost >(*this), this);
		const QPoint stored = g_globalState->settings.search_window_position;
		const QPoint position = stored == Settings::unsavedPosition ? pos() : stored;
		if (QGuiApplication::screenAt(position)) {
			searchDialog->move(position);
		}
	}
	searchDialog->setVisible(!searchDialog->isVisible());
}

void MainWindow::on_qaSearch_triggered() {
	toggleSearchDialogVisibility();
}
