/*
 * Sets up a ModelTest with Root, Lobby and two users in Lobby, and builds each ACLEditor with
 * callbacks into the fixture: send records every message as its type and serialized bytes, and
 * warn collects texts. open shows a new editor over an ACL message. sentOf parses the recorded
 * bytes of one type back into messages, in send order. TearDown drops the editor before the base
 * teardown runs.
 */
#ifndef DRENOT_TESTS_UI_ADMIN_ACLEDITORFIXTURE_H_
#define DRENOT_TESTS_UI_ADMIN_ACLEDITORFIXTURE_H_

#include "model/ModelFixture.h"
#include "ui/admin/ACLEditor.h"

#include <QtCore/QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

/// A small channel tree (Root 0, Lobby 1 below it) with one connected registered user (Eda, id 5),
/// and an editor whose messages to the server and warnings are recorded.
class ACLEditorTest : public ModelTest {
protected:
	// Default server version handed to services and open.
	static constexpr std::uint64_t kServer150 = 0x1000500000000ULL;

	void SetUp() override {
		Channel *root = channel(0, "Root");
		lobby = channel(1, "Lobby", root);
		lobby->description = QStringLiteral("<p>Talk here</p>");
		lobby->position = 3;
		lobby->maxUsers = 10;
		ClientUser *eda = user(20, "Eda", lobby);
		eda->userId = 5;
		user(21, "Guest", lobby);
	}

	ACLEditorServices services(std::uint64_t version = kServer150) {
		ACLEditorServices made;
		made.serverVersion = version;
		made.send = [this](const ::google::protobuf::Message &message, Palvor::Protocol::TCPMessageType type) {
			sent.emplace_back(type, message.SerializeAsString());
		};
		made.warn = [this](const QString &text) { warnings << text; };
		return made;
	}

	// Assigning the new editor destroys any previous one, so one test may open twice; sent and
	// warnings are kept across the two.
	ACLEditor &open(const PalvorProto::ACL &message, std::uint64_t version = kServer150) {
		editor = std::make_unique< ACLEditor >(static_cast< int >(message.channel_id()), message, services(version),
		                                       nullptr);
		editor->show();
		return *editor;
	}

	/// Every message of the type sent so far, parsed.
	template < typename M > std::vector< M > sentOf(Palvor::Protocol::TCPMessageType type) const {
		std::vector< M > result;
		for (const auto &[sentType, bytes] : sent) {
			if (sentType == type) {
				M message;
				message.ParseFromString(bytes);
				result.push_back(message);
			}
		}
		return result;
	}

	void TearDown() override {
		editor.reset();
		ModelTest::TearDown();
	}

	Channel *lobby = nullptr;
	std::unique_ptr< ACLEditor > editor;
	std::vector< std::pair< Palvor::Protocol::TCPMessageType, std::string > > sent;
	QStringList warnings;
};

#endif
