#include "model/ModelNotifier.h"

ModelNotifier::ModelNotifier() {
	// `userStateChanged` crosses threads queued, which copies its arguments.
	qRegisterMetaType< ModelNotifier::UserChange >();
}

ModelNotifier &ModelNotifier::instance() {
	// Never destroyed: receivers may still be connected while the process ends.
	static ModelNotifier *notifier = new ModelNotifier();
	return *notifier;
}

#include "moc_ModelNotifier.cpp"
