#ifndef DRENOT_TESTS_SUPPORT_LOGGINGSTATETEST_H_
#define DRENOT_TESTS_SUPPORT_LOGGINGSTATETEST_H_

#include "TempEnvironment.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"

#include <gtest/gtest.h>

#include <memory>

/// A fresh global state with its log for tests of the windows; every message box is answered "no".
class LoggingStateTest : public ::testing::Test {
protected:
	void SetUp() override {
		env.set("DRENOT_TEST_MESSAGEBOX", "no");
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
		state->log = new Log();
	}
	void TearDown() override {
		delete state->log;
		state->log = nullptr;
		g_globalState = nullptr;
		state.reset();
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
};

#endif
