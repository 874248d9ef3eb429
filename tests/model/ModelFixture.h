#ifndef DRENOT_TESTS_MODEL_MODELFIXTURE_H_
#define DRENOT_TESTS_MODEL_MODELFIXTURE_H_

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

/// Counts the emissions of one signal (a stand-in for QSignalSpy, which this build does not link).
class SignalCounter {
public:
	template < typename Sender, typename Signal > SignalCounter(Sender *sender, Signal signal) {
		m_connection = QObject::connect(sender, signal, [this] { ++m_count; });
	}
	~SignalCounter() { QObject::disconnect(m_connection); }
	SignalCounter(const SignalCounter &) = delete;
	SignalCounter &operator=(const SignalCounter &) = delete;

	int count() const { return m_count; }
	int take() {
		const int n = m_count;
		m_count = 0;
		return n;
	}

private:
	QMetaObject::Connection m_connection;
	int m_count = 0;
};

/// A fresh registry per test: whatever a test leaves registered is destroyed afterwards.
class ModelTest : public ::testing::Test {
protected:
	void TearDown() override {
		for (const auto &[id, top] : m_tops) {
			// Only what is still registered as it was: a test may have destroyed its channels.
			if (Channel::get(id) == top) {
				Channel::destroy(top);
			}
		}
		m_tops.clear();
		for (ClientUser *user : ClientUser::all()) {
			ClientUser::destroy(user);
		}
		ModelLifetime::deleteReleased();
	}

	/// A registered channel, below parent when one is given; a channel without parent is destroyed
	/// at the end of the test.
	Channel *channel(int id, const char *name, Channel *parent = nullptr) {
		Channel *made = Channel::add(id, QString::fromUtf8(name));
		EXPECT_NE(made, nullptr) << "channel id " << id << " is already registered";
		if (made) {
			if (parent) {
				parent->addChannel(made);
			} else {
				m_tops.emplace_back(id, made);
			}
		}
		return made;
	}

	/// A registered user in the channel.
	ClientUser *user(unsigned int session, const char *name, Channel *in) {
		ClientUser *made = ClientUser::add(session, nullptr);
		made->name = QString::fromUtf8(name);
		if (in) {
			in->addClientUser(made);
		}
		return made;
	}

	/// Counts destroyed() of the object; the counter outlives the object.
	std::shared_ptr< int > watchDestruction(QObject *object) {
		auto destroyed = std::make_shared< int >(0);
		QObject::connect(object, &QObject::destroyed, [destroyed] { ++*destroyed; });
		return destroyed;
	}

private:
	std::vector< std::pair< int, Channel * > > m_tops;
};

#endif
