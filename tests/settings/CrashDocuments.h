#ifndef DRENOT_TESTS_CRASHDOCUMENTS_H_
#define DRENOT_TESTS_CRASHDOCUMENTS_H_

#include "settings/Settings.h"

#include <QtCore/QByteArray>

#include <nlohmann/json.hpp>

/// The two records the saving child process writes in turn; large, so that a kill often lands in
/// the middle of writing one.
inline Settings crashRecord(int which) {
	Settings record;
	record.mute = which == 0;
	record.image_directory = QString(200000, which == 0 ? QLatin1Char('a') : QLatin1Char('b'));
	return record;
}

/// The exact text a save writes for crashRecord(which).
inline QByteArray crashDocument(int which) {
	nlohmann::json document;
	crashRecord(which).toJson(document);
	return QByteArray::fromStdString(document.dump(4)) + '\n';
}

#endif
