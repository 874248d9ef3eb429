#include "model/ChannelListenerManager.h"

ChannelListenerManager::ChannelListenerManager() : QObject(nullptr) {}

ChannelListenerManager::~ChannelListenerManager() = default;

#include "moc_ChannelListenerManager.cpp"
