/*
 * The value is emitted before deleteLater, so the object lives until control returns to the event
 * loop.
 */
#include "ui/main/SignalCurry.h"

SignalCurry::SignalCurry(QVariant value, bool deleteAfter, QObject *parent)
    : QObject(parent), deleteAfterFirstUse(deleteAfter), data(std::move(value)) {}

void SignalCurry::call() {
	emit called(data);
	if (deleteAfterFirstUse) {
		deleteLater();
	}
}

#include "moc_SignalCurry.cpp"
