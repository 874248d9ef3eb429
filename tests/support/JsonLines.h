#ifndef DRENOT_TESTS_SUPPORT_JSONLINES_H_
#define DRENOT_TESTS_SUPPORT_JSONLINES_H_

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

/// The JSON objects of a file with one object per line (the message-box log, the test server's
/// record); blank lines and lines that are no JSON object are passed over. Empty when the file
/// cannot be read.
QList< QJsonObject > readJsonLines(const QString &path);

#endif
