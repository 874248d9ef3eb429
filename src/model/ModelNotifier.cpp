#include "model/ModelNotifier.h"

ModelNotifier &ModelNotifier::instance() {
	// Never destroyed: receivers may still be connected while the process ends.
	static ModelNotifier *notifier = new ModelNotifier();
	return *notifier;
}

#include "moc_ModelNotifier.cpp"
