/*
 * Reads the whole file, splits it at each newline and parses every piece on its own, keeping only
 * pieces that parse to a JSON object.
 */
#include "JsonLines.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

QList< QJsonObject > readJsonLines(const QString &path) {
	QList< QJsonObject > objects;
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly)) {
		return objects;
	}
	for (const QByteArray &line : file.readAll().split('\n')) {
		const QJsonDocument document = QJsonDocument::fromJson(line);
		if (document.isObject()) {
			objects.append(document.object());
		}
	}
	return objects;
}
