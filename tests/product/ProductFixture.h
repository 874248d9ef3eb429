#ifndef DRENOT_TESTS_PRODUCT_PRODUCTFIXTURE_H_
#define DRENOT_TESTS_PRODUCT_PRODUCTFIXTURE_H_

#include "MessageCapture.h"
#include "TempEnvironment.h"
#include "platform/WindowFrameAttributes.h"
#include "product/FrameStyler.h"
#include "settings/GlobalState.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

/// A global state whose data folder and folder of versioned resources are fresh temporary
/// folders; the application's sheet, palette and frame styler are restored afterwards.
class ProductTest : public ::testing::Test {
protected:
	void SetUp() override {
		m_palette = QApplication::palette();
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
		ASSERT_TRUE(QDir().mkpath(env.path(QStringLiteral("data"))));
		ASSERT_TRUE(QDir().mkpath(env.path(QStringLiteral("root"))));
		state->basePath = QDir(env.path(QStringLiteral("data")));
		env.set("PALVOR_VERSION_ROOT", env.path(QStringLiteral("root")).toUtf8());
		WindowFrameRecorder::clear();
	}
	void TearDown() override {
		Drenot::updateFrameStyler(QString());
		qApp->setStyleSheet(QString());
		QApplication::setPalette(m_palette);
		g_globalState = nullptr;
		state.reset();
		WindowFrameRecorder::clear();
	}

	/// Writes a file below the temporary home folder, creating its folder.
	QString write(const QString &relative, const QByteArray &content) {
		const QString path = env.path(relative);
		EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
		QFile file(path);
		EXPECT_TRUE(file.open(QFile::WriteOnly | QFile::Truncate));
		file.write(content);
		return path;
	}

	/// Runs the event loop until queued calls (the palette update) have run.
	static void settle() {
		for (int i = 0; i < 3; ++i) {
			QApplication::processEvents();
		}
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state;

private:
	QPalette m_palette;
};

#endif
