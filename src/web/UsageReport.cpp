/*
 * Sends one usage report per Usage object. A single-shot timer started in the constructor calls
 * registerUsage after reportDelay. registerUsage checks the setting, builds an XML document and
 * posts it to the usage service through the shared network manager. The reply is kept only until
 * it finishes.
 */
#include "web/UsageReport.h"

#include "core/LCDDeviceManager.h"
#include "core/OsInfo.h"
#include "settings/GlobalState.h"
#include "web/NetworkRequests.h"
#include "web/WebFetch.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtXml/QDomDocument>

namespace {

const QString usageService = QStringLiteral("usage");

void appendTextElement(QDomDocument &document, QDomElement &parent, const QString &name, const QString &text) {
	QDomElement element = document.createElement(name);
	element.appendChild(document.createTextNode(text));
	parent.appendChild(element);
}

} // namespace

Usage::Usage(QObject *parent) : QObject(parent) {
	m_timer.setSingleShot(true);
	connect(&m_timer, &QTimer::timeout, this, &Usage::registerUsage);
	// Single shot, so the report is tried once; an object deleted before the delay ends never
	// sends it.
	m_timer.start(reportDelay);
}

QByteArray Usage::reportDocument() {
	const Settings &settings = g_globalState->settings;

	QDomDocument document;
	QDomElement root = document.createElement(QStringLiteral("usage"));
	document.appendChild(root);

	fillOsInfoXml(document, root, QList< QHostAddress >());
	appendTextElement(document, root, QStringLiteral("in"), settings.input_system);
	appendTextElement(document, root, QStringLiteral("out"), settings.output_system);
	appendTextElement(document, root, QStringLiteral("lcd"),
	                  LCDDeviceManager::hasEngines() ? QStringLiteral("1") : QStringLiteral("0"));

	return document.toString().toUtf8();
}

void Usage::registerUsage() {
	// Read when the timer fires, so turning statistics off before then stops the report.
	if (!g_globalState->settings.send_usage_statistics) {
		return;
	}
	QNetworkAccessManager *manager = sharedNetworkAccessManager(*g_globalState);
	if (!manager) {
		return;
	}

	// post reads the body from this buffer while sending, so it must outlive this function.
	auto *buffer = new QBuffer();
	buffer->setData(reportDocument());
	buffer->open(QIODevice::ReadOnly);

	QUrl url;
	url.setScheme(QStringLiteral("https"));
	url.setHost(WebFetch::serviceHost(usageService));
	url.setPath(QStringLiteral("/v1/report"));

	QNetworkRequest request(url);
	prepareServiceRequest(request, g_globalState->settings);
	request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml"));
	applyWebServiceTestRoute(request);

	QNetworkReply *reply = manager->post(request, buffer);
	// Parented to the reply, so it lives until the upload ends and is deleted along with the
	// reply.
	buffer->setParent(reply);
	// Nothing reads the answer; finishing only frees the reply.
	connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

#include "moc_UsageReport.cpp"
