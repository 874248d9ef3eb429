#include "model/ChannelListenerManager.h"

ChannelListenerManager::ChannelListenerManager() : QObject(nullptr) {}

ChannelListenerManager::~ChannelListenerManager() = default;
