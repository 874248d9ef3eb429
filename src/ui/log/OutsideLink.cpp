#include "ui/log/OutsideLink.h"

#include "platform/MessageBox.h"
#include "ui/log/Log.h"

#include <QtGui/QDesktopServices>

namespace OutsideLink {

Verdict judge(const QUrl &url) {
	if (!url.isValid() || url.isRelative()) {
		return Verdict::Refuse;
	}
	const QString scheme = url.scheme().toLower();
	if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
		return Verdict::Open;
	}
	if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc")) {
		return Verdict::Refuse;
	}
	return Log::allowedSchemes().contains(scheme) ? Verdict::Ask : Verdict::Refuse;
}

bool open(const QUrl &url, QWidget *parent) {
	switch (judge(url)) {
	case Verdict::Refuse:
		return false;
	case Verdict::Ask: {
		MessageBoxSpec box;
		box.icon = QMessageBox::Question;
		box.title = QStringLiteral("Drenot");
		box.text = QObject::tr("Open this link?\n%1").arg(url.toString());
		box.textFormat = Qt::PlainText;
		box.buttons = QMessageBox::Yes | QMessageBox::No;
		box.defaultButton = QMessageBox::No;
		box.parent = parent;
		if (MessageBox::show(box) != QMessageBox::Yes) {
			return false;
		}
		break;
	}
	case Verdict::Open:
		break;
	}
	return QDesktopServices::openUrl(url);
}

} // namespace OutsideLink
