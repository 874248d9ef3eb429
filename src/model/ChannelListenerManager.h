#ifndef DRENOT_MODEL_CHANNELLISTENERMANAGER_H_
#define DRENOT_MODEL_CHANNELLISTENERMANAGER_H_

#include <QtCore/QObject>

/// Registry of which users listen to which channels and of the local user's listener volume per
/// channel. Created empty by the global state, which owns it.
class ChannelListenerManager : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(ChannelListenerManager)

public:
	ChannelListenerManager();
	~ChannelListenerManager() override;

signals:
	/// The local listener volume of a channel changed from oldFactor to newFactor.
	void localVolumeAdjustmentsChanged(uint channelId, float newFactor, float oldFactor);
};

#endif
