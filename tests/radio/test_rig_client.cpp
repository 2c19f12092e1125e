// The client against a real rigctld with Hamlib's dummy rig.

#include "radio/RigClient.h"
#include "tests/radio/Rigctld.h"

#include <gtest/gtest.h>

using namespace merlow::radio;

// Values set through the client are read back with rigctl, and the starting frequency goes the
// other way, so the client is checked against a second program and not only against itself.
TEST(RigClient, ReadsAndSetsWhatTheRadioHas) {
    SKIP_WITHOUT_RIGCTLD();
    Rigctld radio;
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"F", "14205000"});
    RigClient rig;
    ASSERT_TRUE(rig.Open(*ParseRigUrl(radio.Url()), 5000));
    EXPECT_EQ(*rig.Frequency(), 14205000.0);

    ASSERT_TRUE(rig.SetFrequency(7074000));
    EXPECT_EQ(radio.Rigctl({"f"}).value(0), "7074000") << "another program sees it";
    ASSERT_TRUE(rig.SetKeyed(true));
    EXPECT_EQ(rig.Keyed(), true);
    EXPECT_EQ(radio.Rigctl({"t"}).value(0), "1");
    ASSERT_TRUE(rig.SetKeyed(false));
    EXPECT_EQ(rig.Keyed(), false);
    EXPECT_TRUE(rig.HasPowerLevel());
    ASSERT_TRUE(rig.SetPowerLevel(0.25));
    // The level is a fraction that may come back slightly rounded, hence the tolerance of 0.01.
    EXPECT_NEAR(*rig.PowerLevel(), 0.25, 0.01);
    ASSERT_TRUE(rig.SetMode("CW"));
    EXPECT_EQ(*rig.Mode(), "CW");
    // A refusal must name the rejected mode, so the user can see which request failed.
    const auto refused = rig.SetMode("NOSUCHMODE");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains("NOSUCHMODE")) << refused.error().toStdString();
}

TEST(RigClient, ARadioThatIsNotThereOrGoesAwaySaysSo) {
    SKIP_WITHOUT_RIGCTLD();
    Rigctld radio; // not started: nothing listens on its port
    RigClient rig;
    // With no listener Open has to fail, and its error must name the host and port that were
    // tried.
    const auto none = rig.Open(*ParseRigUrl(radio.Url()), 500);
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().contains(QStringLiteral("127.0.0.1:%1").arg(radio.Port()))) << none.error().toStdString();
    EXPECT_FALSE(rig.IsOpen());

    ASSERT_TRUE(radio.Start());
    // The same client is opened again after its failed attempt, which must not leave it unusable.
    ASSERT_TRUE(rig.Open(*ParseRigUrl(radio.Url()), 5000)); // a machine under load answers late
    // A good reading first shows that the failure after the kill comes from losing the radio.
    ASSERT_TRUE(rig.Frequency());
    radio.Kill();
    const auto gone = rig.Frequency();
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().startsWith("The radio at 127.0.0.1:")) << gone.error().toStdString();
}

TEST(RigClient, HamlibsModelsAreListed) {
    const std::vector<RigModel> models = RigModels();
    ASSERT_GT(models.size(), 100u);
    // Model 1 is the dummy rig that the other tests run under rigctld.
    const auto dummy = std::find_if(models.begin(), models.end(), [](const RigModel& m) { return m.number == 1; });
    ASSERT_NE(dummy, models.end());
    EXPECT_EQ(dummy->name, "Dummy");
    EXPECT_TRUE(std::is_sorted(models.begin(), models.end(),
                               [](const RigModel& a, const RigModel& b) { return a.number < b.number; }));
}
