/*
 * Keeps the process-wide raw input sink, set and read without locking, and narrows a typed native
 * event to a Windows message.
 */
#include "platform/RawInput.h"

namespace {
RawInputSink *g_sink = nullptr;
}

const MSG *windowsMessage(const QByteArray &eventType, void *message) {
	if (!message || eventType != kWindowsMessageEventType) {
		return nullptr;
	}
	return static_cast< const MSG * >(message);
}

RawInputSink *RawInputSink::current() {
	return g_sink;
}

void RawInputSink::setCurrent(RawInputSink *sink) {
	g_sink = sink;
}
