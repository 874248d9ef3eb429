#ifndef DRENOT_UI_MAIN_SIGNALCURRY_H_
#define DRENOT_UI_MAIN_SIGNALCURRY_H_

#include <QtCore/QObject>
#include <QtCore/QVariant>

/// Replays a stored value as a signal: `call` emits `called(data)`, so a slot without arguments
/// (a timer's timeout) can deliver a value. With `deleteAfterFirstUse` the object schedules its
/// own deletion after the first call.
class SignalCurry : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(SignalCurry)

public:
	SignalCurry(QVariant data, bool deleteAfterFirstUse = false, QObject *parent = nullptr);

	const bool deleteAfterFirstUse;
	const QVariant data;

signals:
	void called(QVariant data);

public slots:
	void call();
};

#endif
