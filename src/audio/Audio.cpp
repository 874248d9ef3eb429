#include "audio/Audio.h"

#include "audio/AudioInput.h"
#include "audio/AudioInputServices.h"
#include "audio/AudioOutput.h"
#include "audio/AudioRegistrar.h"
#include "audio/VoiceRoute.h"
#include "model/ClientUser.h"
#include "model/ModelNotifier.h"
#include "settings/GlobalState.h"

#include <QtCore/QThread>

namespace Audio {

namespace {

std::shared_ptr< AudioInputServices > &registeredServices() {
	static std::shared_ptr< AudioInputServices > services = std::make_shared< AudioInputServices >();
	return services;
}

std::shared_ptr< VoiceRoute > &registeredRoute() {
	static std::shared_ptr< VoiceRoute > route;
	return route;
}

std::function< void(AudioOutput &) > &registeredOutputConnector() {
	static std::function< void(AudioOutput &) > connector;
	return connector;
}

} // namespace

void setOutputConnector(std::function< void(AudioOutput &) > connector) {
	registeredOutputConnector() = std::move(connector);
}

void setVoiceRoute(std::shared_ptr< VoiceRoute > route) {
	registeredRoute() = std::move(route);
}

std::shared_ptr< const VoiceRoute > voiceRoute() {
	return registeredRoute();
}

void setInputServices(std::shared_ptr< AudioInputServices > services) {
	registeredServices() = services ? std::move(services) : std::make_shared< AudioInputServices >();
}

std::shared_ptr< AudioInputServices > inputServices() {
	return registeredServices();
}

void startInput(const QString &input) {
	if (!g_globalState) {
		return;
	}
	// The new input reads the settings as they are now; the system it was created for may be
	// stored in them on the way, which its thread reads as well.
	g_globalState->publishSettings();
	g_globalState->audioInput = AudioInputRegistrar::createFromChoice(input, g_globalState->settings);
	g_globalState->publishSettings();
	if (g_globalState->audioInput) {
		g_globalState->audioInput->setServices(registeredServices());
		g_globalState->audioInput->setRoute(registeredRoute());
		g_globalState->audioInput->start(QThread::HighestPriority);
	}
}

void stopInput() {
	if (!g_globalState) {
		return;
	}
	releaseWhenUnshared(g_globalState->audioInput);
}

void startOutput(const QString &output) {
	if (!g_globalState) {
		return;
	}
	// As for the input.
	g_globalState->publishSettings();
	g_globalState->audioOutput = AudioOutputRegistrar::createFromChoice(output, g_globalState->settings);
	g_globalState->publishSettings();
	if (g_globalState->audioOutput) {
		g_globalState->audioOutput->setRoute(registeredRoute());
		// A user who leaves the server takes his speech stream with him.
		QObject::connect(&ModelNotifier::instance(), &ModelNotifier::userRemoved, g_globalState->audioOutput.get(),
		                 &AudioOutput::removeUserBuffer, Qt::DirectConnection);
		if (const auto &connector = registeredOutputConnector()) {
			connector(*g_globalState->audioOutput);
		}
		g_globalState->audioOutput->start(QThread::HighPriority);
	}
	if (const std::shared_ptr< VoiceRoute > &route = registeredRoute()) {
		route->setOutput(g_globalState->audioOutput);
	}
}

void stopOutput() {
	if (!g_globalState) {
		return;
	}
	// The route's reference goes first: the wait is for the threads' own.
	if (const std::shared_ptr< VoiceRoute > &route = registeredRoute()) {
		route->setOutput(nullptr);
	}
	releaseWhenUnshared(g_globalState->audioOutput);
}

void start(const QString &input, const QString &output) {
	if (!g_globalState) {
		return;
	}
	startInput(input);
	startOutput(output);
	if (!g_globalState->audioInput && !g_globalState->audioOutput) {
		qDebug("Audio: no input and output backend available");
	}
}

void stop() {
	if (!g_globalState) {
		return;
	}
	// The route's reference to the output goes first: the wait below is for the threads' own.
	if (const std::shared_ptr< VoiceRoute > &route = registeredRoute()) {
		route->setOutput(nullptr);
	}
	AudioInputPtr input = std::move(g_globalState->audioInput);
	AudioOutputPtr output = std::move(g_globalState->audioOutput);
	g_globalState->audioOutput.reset();
	g_globalState->audioInput.reset();
	while ((input && input.use_count() > 1) || (output && output.use_count() > 1)) {
		QThread::yieldCurrentThread();
	}
	input.reset();
	output.reset();
}

} // namespace Audio
