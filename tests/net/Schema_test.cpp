/*
 * Checks the generated control-protocol classes against the schema files and against the system
 * protoc. Every test works on serialized bytes or descriptors, so a change to field numbers,
 * defaults, required fields or message order in the schema fails one of them. The message-type
 * enum is tied to the order of message declarations in the file, field presence and required
 * fields are checked through parsing, and the exact wire bytes are pinned as hex. The last two
 * tests run protoc as a child process, compiling both schemas to Python and decoding a frame with
 * `--decode_raw`.
 */
#include "Hex.h"

#include "net/ProtocolTypes.h"
#include "proto/Palvor.pb.h"
#include "proto/PalvorUDP.pb.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using Palvor::Protocol::TCPMessageType;

namespace {

std::string serialized(const google::protobuf::MessageLite &message) {
	return message.SerializeAsString();
}

// Renders the raw bytes through the shared test hex helper, so expected wire output can be written
// as spaced upper-case hex.
std::string hexOf(const std::string &bytes) {
	return testhex::text(reinterpret_cast< const std::uint8_t * >(bytes.data()), bytes.size());
}

// Each TCP message type number is the index of a message declaration in the schema file, so
// inserting or reordering a message there shifts the numbers the client sends.
TEST(ControlSchema, TypeNumbersArePositionsInTheSchema) {
	const google::protobuf::FileDescriptor *file = PalvorProto::Version::descriptor()->file();
	const std::pair< TCPMessageType, const char * > expected[] = {
	    {TCPMessageType::Version, "Version"},
	    {TCPMessageType::UDPTunnel, "UDPTunnel"},
	    {TCPMessageType::Authenticate, "Authenticate"},
	    {TCPMessageType::Ping, "Ping"},
	    {TCPMessageType::Reject, "Reject"},
	    {TCPMessageType::ServerSync, "ServerSync"},
	    {TCPMessageType::ChannelRemove, "ChannelRemove"},
	    {TCPMessageType::ChannelState, "ChannelState"},
	    {TCPMessageType::UserRemove, "UserRemove"},
	    {TCPMessageType::UserState, "UserState"},
	    {TCPMessageType::BanList, "BanList"},
	    {TCPMessageType::TextMessage, "TextMessage"},
	    {TCPMessageType::PermissionDenied, "PermissionDenied"},
	    {TCPMessageType::ACL, "ACL"},
	    {TCPMessageType::QueryUsers, "QueryUsers"},
	    {TCPMessageType::CryptSetup, "CryptSetup"},
	    {TCPMessageType::ContextActionModify, "ContextActionModify"},
	    {TCPMessageType::ContextAction, "ContextAction"},
	    {TCPMessageType::UserList, "UserList"},
	    {TCPMessageType::VoiceTarget, "VoiceTarget"},
	    {TCPMessageType::PermissionQuery, "PermissionQuery"},
	    {TCPMessageType::CodecVersion, "CodecVersion"},
	    {TCPMessageType::UserStats, "UserStats"},
	    {TCPMessageType::RequestBlob, "RequestBlob"},
	    {TCPMessageType::ServerConfig, "ServerConfig"},
	    {TCPMessageType::SuggestConfig, "SuggestConfig"},
	    {TCPMessageType::PluginDataTransmission, "PluginDataTransmission"},
	};
	// Asserted rather than expected, so the loop below never indexes `message_type` past the end
	// when the count changes; 27 is also the number of entries in `expected`.
	ASSERT_EQ(file->message_type_count(), 27);
	EXPECT_EQ(file->package(), "PalvorProto");
	for (const auto &entry : expected) {
		EXPECT_EQ(file->message_type(static_cast< int >(entry.first))->name(), entry.second);
	}
}

// In proto2 an absent optional field reads as its declared default while `has_` stays false, so
// these checks pin the non-false defaults in the schema.
TEST(ControlSchema, AbsentBooleansReadAsTheirDefaults) {
	PalvorProto::ACL acl;
	ASSERT_TRUE(acl.ParseFromString(std::string("\x08\x05", 2)));
	EXPECT_TRUE(acl.inherit_acls());
	// The value above came from the default, not from the wire.
	EXPECT_FALSE(acl.has_inherit_acls());
	EXPECT_FALSE(acl.query());

	PalvorProto::ACL_ChanACL entry;
	// Empty input parses, so every field of a channel ACL entry is optional, and the three flags
	// default to true.
	ASSERT_TRUE(entry.ParseFromString(std::string()));
	EXPECT_TRUE(entry.apply_here());
	EXPECT_TRUE(entry.apply_subs());
	EXPECT_TRUE(entry.inherited());

	PalvorProto::ACL_ChanGroup group;
	ASSERT_TRUE(group.ParseFromString(std::string("\x0A\x01g", 3)));
	EXPECT_TRUE(group.inherited());
	EXPECT_TRUE(group.inherit());
	EXPECT_TRUE(group.inheritable());

	// alpha 1, beta 2, without prefer_alpha: a required field is missing.
	PalvorProto::CodecVersion codec;
	EXPECT_FALSE(codec.ParseFromString(std::string("\x08\x01\x10\x02", 4)));
	ASSERT_TRUE(codec.ParseFromString(std::string("\x08\x01\x10\x02\x18\x00", 6)));
	EXPECT_FALSE(codec.opus());
	EXPECT_FALSE(codec.has_opus());
	// A default-constructed message already reports `prefer_alpha` as true, so its schema default
	// is true even though it is required.
	EXPECT_TRUE(PalvorProto::CodecVersion().prefer_alpha());
}

// Parsing a full message fails when a required field is still missing after the bytes are
// consumed, so a required field is part of the wire contract and not just a convention.
TEST(ControlSchema, RequiredFieldsArePartOfParsing) {
	struct Case {
		const char *message;
		std::string bytes;
		bool parses;
	};
	const Case cases[] = {
	    // A text message that names receivers but carries no text.
	    {"TextMessage", std::string("\x10\x05\x18\x00", 4), false},
	    {"TextMessage", std::string("\x10\x05\x2A\x02hi", 6), true},
	    {"UDPTunnel", std::string(), false},
	    {"ChannelRemove", std::string(), false},
	    {"UserRemove", std::string("\x10\x01", 2), false},
	    {"ACL", std::string("\x10\x01", 2), false},
	    {"ContextActionModify", std::string("\x12\x01x", 3), false},
	    {"ContextAction", std::string("\x08\x01", 2), false},
	    {"Version", std::string("\xFF", 1), false},
	};
	// The cases name messages by string; the descriptor finds the type in the same file and the
	// generated factory's prototype makes a fresh instance, so one loop covers every message type.
	for (const Case &c : cases) {
		const google::protobuf::Descriptor *descriptor =
		    PalvorProto::Version::descriptor()->file()->FindMessageTypeByName(c.message);
		// A null descriptor means the name in the table is not declared in the schema; asserting
		// stops the dereference below.
		ASSERT_NE(descriptor, nullptr) << c.message;
		std::unique_ptr< google::protobuf::Message > message(
		    google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
		EXPECT_EQ(message->ParseFromString(c.bytes), c.parses) << c.message;
	}

	PalvorProto::BanList bans;
	// `IsInitialized` checks required fields of nested messages too, so a ban entry with an
	// address but no mask leaves the whole list uninitialized.
	auto *entry = bans.add_bans();
	entry->set_address(std::string(16, '\0'));
	EXPECT_FALSE(bans.IsInitialized());
	entry->set_mask(128);
	EXPECT_TRUE(bans.IsInitialized());

	PalvorProto::UserList users;
	// A user entry with only a name is not enough, so `UserList` entries carry at least one more
	// required field.
	users.add_users()->set_name("n");
	EXPECT_FALSE(users.IsInitialized());
}

// Pins exact serialized bytes, so a changed field number, type or packing option shows up as a hex
// mismatch.
TEST(ControlSchema, WireNumbersAndPacking) {
	PalvorProto::Version version;
	version.set_version_v1(0x010503);
	version.set_version_v2(0x0001000500030000ULL);
	version.set_release("r");
	// Fields go out in number order: version_v2 is number 5.
	EXPECT_EQ(hexOf(serialized(version)), "08 83 8A 04 12 01 72 28 80 80 8C 80 D0 80 40");

	PalvorProto::SuggestConfig suggest;
	suggest.set_version_v2(1);
	suggest.set_positional(true);
	EXPECT_EQ(hexOf(serialized(suggest)), "10 01 20 01");

	PalvorProto::ChannelState channel;
	// Two additions to a repeated field that is not packed; the expected bytes repeat the field's
	// tag before each value.
	channel.add_links(1);
	channel.add_links(2);
	EXPECT_EQ(hexOf(serialized(channel)), "20 01 20 02");

	PalvorProto::PluginDataTransmission plugin;
	// Unlike `links` above, this repeated field is packed: the expected bytes hold a single tag
	// and length followed by both values.
	plugin.add_receiversessions(1);
	plugin.add_receiversessions(2);
	EXPECT_EQ(hexOf(serialized(plugin)), "12 02 01 02");

	PalvorProto::UserStats stats;
	// A nested message goes out as one length-delimited field holding the inner message's own
	// encoding.
	stats.mutable_version()->set_version_v1(1);
	EXPECT_EQ(hexOf(serialized(stats)), "62 02 08 01");

	PalvorProto::UserState state;
	auto *adjustment = state.add_listening_volume_adjustment();
	adjustment->set_listening_channel(3);
	adjustment->set_volume_adjustment(2.0f);
	EXPECT_EQ(hexOf(serialized(state)), "BA 01 07 08 03 15 00 00 00 40");

	// Presence of optional fields.
	PalvorProto::ServerSync sync;
	EXPECT_FALSE(sync.has_session());
	// Proto2 optional fields have explicit presence: setting zero still marks the field present
	// and it is serialized, unlike a field that was never set.
	sync.set_session(0);
	EXPECT_TRUE(sync.has_session());
	EXPECT_EQ(hexOf(serialized(sync)), "08 00");
}

// Runs the system protoc; returns its exit code and puts what it printed into output.
int runProtoc(const QStringList &arguments, const QByteArray &input, QByteArray &output) {
	// A missing protoc yields -1, which every caller treats as failure since they compare with 0.
	const QString protoc = QStandardPaths::findExecutable(QStringLiteral("protoc"));
	if (protoc.isEmpty()) {
		return -1;
	}
	QProcess process;
	process.start(protoc, arguments);
	// Standard input is written and then closed so `--decode_raw` sees end of input; without the
	// close protoc would wait until the 20 s limit and report -1.
	process.write(input);
	process.closeWriteChannel();
	if (!process.waitForFinished(20000)) {
		return -1;
	}
	// Standard error is appended after standard output, so a failing run shows protoc's
	// diagnostics in the test message.
	output = process.readAllStandardOutput() + process.readAllStandardError();
	return process.exitCode();
}

TEST(ControlSchema, BothSchemasCompileForOtherLanguages) {
	// `DRENOT_NET_SOURCE_DIR` is a compile-time define giving the source tree, so protoc reads the
	// schema files themselves rather than anything generated.
	const QString protoDir = QStringLiteral(DRENOT_NET_SOURCE_DIR) + QStringLiteral("/src/proto");
	QTemporaryDir out;
	ASSERT_TRUE(out.isValid());
	QByteArray output;
	EXPECT_EQ(runProtoc({QStringLiteral("--proto_path=") + protoDir, QStringLiteral("--python_out=") + out.path(),
	                     protoDir + QStringLiteral("/Palvor.proto"), protoDir + QStringLiteral("/PalvorUDP.proto")},
	                    {}, output),
	          0)
	    << output.toStdString();
	// Generating Python for both files shows that each schema is accepted by another language's
	// generator, including the UDP schema, which the client code above never parses by name.
	EXPECT_TRUE(QDir(out.path()).exists(QStringLiteral("Palvor_pb2.py")));
	EXPECT_TRUE(QDir(out.path()).exists(QStringLiteral("PalvorUDP_pb2.py")));
}

TEST(ControlSchema, ProtocReadsAControlFrame) {
	PalvorProto::Authenticate authenticate;
	authenticate.set_username("alice");
	authenticate.add_tokens("t1");
	// A negative int32 is sign-extended to ten varint bytes on the wire; `--decode_raw` knows no
	// field types and so prints it as an unsigned 64-bit number.
	authenticate.add_celt_versions(-2147483637);
	authenticate.set_opus(true);
	authenticate.set_client_type(0);
	const std::string bytes = authenticate.SerializeAsString();
	QByteArray output;
	ASSERT_EQ(runProtoc({QStringLiteral("--decode_raw")}, QByteArray(bytes.data(), int(bytes.size())), output), 0);
	// Raw decoding prints field numbers instead of names; the bool prints as 1, and `client_type`
	// shows up as 0 because it was set explicitly.
	EXPECT_EQ(output.toStdString(), "1: \"alice\"\n3: \"t1\"\n4: 18446744071562067979\n5: 1\n6: 0\n");
}

} // namespace
