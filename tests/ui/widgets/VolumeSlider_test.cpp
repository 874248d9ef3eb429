/*
 * Tests the slider that sets one user's local volume. Moving it applies the factor 2^(dB/6) to the
 * ClientUser at once. Completing the change with a release stores that factor in the database
 * under the user's hash. Each test gets a GlobalState, its own Database and a slider bound to that
 * database, creates users with a session and hash, and sets clientSession to one of them. TearDown
 * destroys the slider and database before the users, then calls deleteReleased.
 */
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/widgets/UserLocalVolumeSlider.h"

#include "TempEnvironment.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

class VolumeSliderTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_globalState = state.get();
		ownDatabase = std::make_unique< Database >(QStringLiteral("volume"));
		// The slider gets the test's database, so stored values are read back from ownDatabase.
		slider = std::make_unique< UserLocalVolumeSlider >(&window, ownDatabase.get());
	}
	void TearDown() override {
		slider.reset();
		ownDatabase.reset();
		g_globalState = nullptr;
		for (ClientUser *user : ClientUser::all()) {
			ClientUser::destroy(user);
		}
		ModelLifetime::deleteReleased();
	}

	ClientUser *user(unsigned int session, const char *hash) {
		// The user has no channel; the stored volume is keyed by the hash.
		ClientUser *made = ClientUser::add(session, nullptr);
		made->hash = QString::fromLatin1(hash);
		return made;
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state = std::make_unique< GlobalState >();
	std::unique_ptr< Database > ownDatabase;
	QWidget window;
	std::unique_ptr< UserLocalVolumeSlider > slider;
};

} // namespace

TEST_F(VolumeSliderTest, MovingAppliesTheFactorAtOnceAndCompletingStoresIt) {
	ClientUser *alev = user(3, "abc123");
	// The spy records each change as (new factor, previous factor).
	QSignalSpy changed(alev, &ClientUser::localVolumeAdjustmentsChanged);
	slider->clientSession = 3;
	EXPECT_EQ(slider->volumeSlider->minimum(), -30);
	EXPECT_EQ(slider->volumeSlider->maximum(), 30);

	struct Case {
		int value;
		double factor;
		const char *label;
		const char *tooltip;
	};
	// -30 dB gives 2^-5, which is 1/32. The tooltip shows a plus sign only on positive values.
	for (const Case &c : {Case{6, 2.0, "6dB", "Volume Adjustment: +6 dB"},
	                      Case{-30, std::pow(2.0, -5.0), "-30dB", "Volume Adjustment: -30 dB"},
	                      Case{0, 1.0, "0dB", "Volume Adjustment: 0 dB"}}) {
		const float before = alev->localVolume.load();
		slider->volumeSlider->setValue(c.value);
		// The factor changes on setValue alone, before any release.
		EXPECT_FLOAT_EQ(alev->localVolume.load(), static_cast< float >(c.factor)) << c.value;
		EXPECT_EQ(slider->volumeSlider->toolTip(), QLatin1String(c.tooltip));
		ASSERT_FALSE(changed.isEmpty());
		EXPECT_FLOAT_EQ(changed.last().at(0).toFloat(), static_cast< float >(c.factor));
		EXPECT_FLOAT_EQ(changed.last().at(1).toFloat(), before);
		// Releasing the slider completes the change: the label follows and the value is stored.
		emit slider->volumeSlider->sliderReleased();
		EXPECT_EQ(slider->label->text(), QLatin1String(c.label));
		EXPECT_FLOAT_EQ(ownDatabase->userVolume(QStringLiteral("abc123")), static_cast< float >(c.factor)) << c.value;
	}
	EXPECT_EQ(slider->volumeSlider->accessibleName(), QStringLiteral("Local volume adjustment"));
}

TEST_F(VolumeSliderTest, OpeningTheMenuRoundsTheStoredFactor) {
	ClientUser *alev = user(3, "abc123");
	// 1.5 is log2(1.5) × 6 ≈ 3.51 dB, which rounds to 4; the user's factor is then rewritten to
	// 2^(4/6).
	alev->localVolume = 1.5f;
	slider->clientSession = 3;
	slider->updateSliderValue(alev->localVolume.load());
	EXPECT_EQ(slider->volumeSlider->value(), 4);
	EXPECT_FLOAT_EQ(alev->localVolume.load(), static_cast< float >(std::pow(2.0, 4.0 / 6.0)));
	EXPECT_EQ(slider->label->text(), QStringLiteral("4dB"));
	// Far outside the range the slider stops at its end.
	slider->updateSliderValue(4096.0f);
	// 4096 is 2^12, or 72 dB, which is clamped to the maximum of 30.
	EXPECT_EQ(slider->volumeSlider->value(), 30);
	// A stored factor of 0 is the lowest value, not minus infinity.
	slider->updateSliderValue(0.0f);
	EXPECT_EQ(slider->volumeSlider->value(), -30);
}

TEST_F(VolumeSliderTest, AFactorWithoutDecibelsStandsAtTheLowestValue) {
	// No sound at all, or a factor that is no volume (negative, not a number, infinite), has no
	// decibel value: the slider stands at its lowest position, and the user gets the quietest factor
	// the slider can set, never 0 dB.
	ClientUser *alev = user(3, "abc123");
	slider->clientSession = 3;
	const float quietest = static_cast< float >(std::pow(2.0, -5.0));
	struct Case {
		float factor;
		int value;
	};
	for (const Case &c : {Case{0.0f, -30}, Case{-1.0f, -30}, Case{std::nanf(""), -30}, Case{1e-30f, -30},
	                      Case{std::numeric_limits< float >::infinity(), -30}}) {
		// Setting 6 first makes each case move the slider, so a -30 left over from the case before
		// cannot pass by accident.
		slider->volumeSlider->setValue(6);
		slider->updateSliderValue(c.factor);
		EXPECT_EQ(slider->volumeSlider->value(), c.value) << c.factor;
		EXPECT_EQ(slider->label->text(), QStringLiteral("%1dB").arg(c.value)) << c.factor;
		// Every case expects -30, so the user's factor is 1/32 in each.
		EXPECT_FLOAT_EQ(alev->localVolume.load(), c.value < 0 ? quietest : 32.0f) << c.factor;
	}
}

TEST_F(VolumeSliderTest, UsersWithoutHashOrGoneStoreNothing) {
	ClientUser *guest = user(4, "");
	slider->clientSession = 4;
	// The connection is made here so that the release runs on_VolumeSlider_sliderReleased in this
	// test.
	QObject::connect(slider->volumeSlider, &QSlider::sliderReleased, slider.get(),
	                 &UserLocalVolumeSlider::on_VolumeSlider_sliderReleased);
	QSignalSpy notPermanent(slider.get(), &UserLocalVolumeSlider::changeNotPermanent);
	slider->volumeSlider->setValue(6);
	emit slider->volumeSlider->sliderReleased();
	// With an empty hash nothing is stored, so changeNotPermanent is emitted once, carrying this
	// text.
	ASSERT_EQ(notPermanent.size(), 1);
	EXPECT_EQ(notPermanent.first().at(0).toString(), QStringLiteral("Local Volume Adjustment..."));
	EXPECT_EQ(ownDatabase->userVolume(QString()), 1.0f);
	// The live factor is still applied: 6 dB gives 2.0.
	EXPECT_FLOAT_EQ(guest->localVolume.load(), 2.0f);

	// The user left: the slider still moves, nothing else happens.
	ClientUser::destroy(guest);
	slider->volumeSlider->setValue(-6);
	emit slider->volumeSlider->sliderReleased();
	// Once the user is destroyed the release emits nothing more, while the tooltip still follows
	// the slider.
	EXPECT_EQ(notPermanent.size(), 1);
	EXPECT_EQ(slider->volumeSlider->toolTip(), QStringLiteral("Volume Adjustment: -6 dB"));
}

TEST_F(VolumeSliderTest, KeyReleasesCompleteTheChange) {
	ClientUser *alev = user(3, "abc123");
	slider->clientSession = 3;
	// Keys count only on the focused slider.
	QWidget *container = slider->volumeSlider->parentWidget();
	// The container is shown and made the active window so setFocus can take effect.
	container->show();
	QApplication::setActiveWindow(container);
	slider->volumeSlider->setFocus();
	ASSERT_TRUE(slider->volumeSlider->hasFocus());
	slider->volumeSlider->setValue(-12);
	// Setting the value alone stores nothing; the stored factor is still 1.0.
	EXPECT_FLOAT_EQ(ownDatabase->userVolume(QStringLiteral("abc123")), 1.0f);
	QTest::keyRelease(slider->volumeSlider, Qt::Key_Left);
	// Releasing Left completes the change: -12 dB is 2^-2, which is 0.25.
	EXPECT_FLOAT_EQ(ownDatabase->userVolume(QStringLiteral("abc123")), 0.25f);
	EXPECT_FLOAT_EQ(alev->localVolume.load(), 0.25f);
	// Keys outside the list complete nothing.
	slider->volumeSlider->setValue(0);
	QTest::keyRelease(slider->volumeSlider, Qt::Key_A);
	EXPECT_FLOAT_EQ(ownDatabase->userVolume(QStringLiteral("abc123")), 0.25f);
}
