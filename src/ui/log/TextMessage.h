#ifndef DRENOT_UI_LOG_TEXTMESSAGE_H_
#define DRENOT_UI_LOG_TEXTMESSAGE_H_

#include <QtWidgets/QDialog>

class QCheckBox;
class QDialogButtonBox;
class QVBoxLayout;
class RichTextEditor;

namespace Ui {
class TextMessage {
public:
	QVBoxLayout *vboxLayout = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	::RichTextEditor *rteMessage = nullptr;
	QCheckBox *qcbTreeMessage = nullptr;
	QDialogButtonBox *qbbButtons = nullptr;

	void setupUi(QDialog *dialog);
};
} // namespace Ui

/// The dialog for a message to a user or a channel (optionally to its whole subtree) and for
/// editing or viewing a comment. The caller reads `rteMessage->text()` and `treeMessage` after it
/// was accepted; sending is the caller's business.
class TextMessage : public QDialog, public Ui::TextMessage {
	Q_OBJECT
	Q_DISABLE_COPY(TextMessage)

public:
	/// `channel`: the message goes to a channel, so the subchannel option is offered.
	TextMessage(QWidget *parent, const QString &title, bool channel);

	/// The message is to go to every subchannel too.
	bool treeMessage = false;

public slots:
	void on_qcbTreeMessage_stateChanged(int state);
};

#endif
