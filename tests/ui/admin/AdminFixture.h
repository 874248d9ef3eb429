#ifndef DRENOT_TESTS_UI_ADMIN_ADMINFIXTURE_H_
#define DRENOT_TESTS_UI_ADMIN_ADMINFIXTURE_H_

#include "DatabaseFixture.h"

#include "ui/admin/AdminSend.h"

#include <QtCore/QLocale>

#include <google/protobuf/message.h>

#include <memory>
#include <utility>
#include <vector>

/// A throw-away home with scripted message boxes, the English locale for collation, and a record
/// of every message an administration dialog hands to the connection.
class AdminTest : public DatabaseTest {
protected:
	void SetUp() override {
		DatabaseTest::SetUp();
		QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
	}

	AdminSend recorder() {
		return [this](const google::protobuf::Message &message, Palvor::Protocol::TCPMessageType type) {
			std::unique_ptr< google::protobuf::Message > copy(message.New());
			copy->CopyFrom(message);
			sent.emplace_back(type, std::move(copy));
		};
	}

	template < typename Message > Message sentAs(std::size_t index) const {
		Message message;
		message.CopyFrom(*sent.at(index).second);
		return message;
	}

	std::vector< std::pair< Palvor::Protocol::TCPMessageType, std::unique_ptr< google::protobuf::Message > > > sent;
};

#endif
