// One reading as the JSON object published: the CSV row's texts, null where
// the row is empty, and strings escaped.
#include "base/JsonText.h"
#include "publish/ReadingJson.h"

#include <gtest/gtest.h>

using namespace merlow;

// Each case copies the same good reading and changes one aspect of it, so a mismatch points at
// that aspect. The SWR fits the watts: the square root of 2 / 10.175 is about 0.4434, and 1.4434 /
// 0.5566 gives about 2.593.
TEST(ReadingJson, CarriesTheCsvRowsTexts) {
    readings::Reading ok;
    ok.Result = link::PollResult::FrameRead;
    ok.Link = readings::LinkState::DataOk;
    ok.FwdAdc = 100;
    ok.RefAdc = 20;
    ok.Values.FwdWatts = 10.175f;
    ok.Values.RefWatts = 2.0f;
    ok.Values.Swr = 2.592929f;
    // The copy keeps its ADC values and watts, so the nulls expected below must come from the
    // timeout and not from zeroed fields.
    readings::Reading timeout = ok;
    timeout.Result = link::PollResult::LinkTimeout;
    timeout.Link = readings::LinkState::Timeout;
    readings::Reading tuned = ok;
    // Without a frequency the freq_hz key is left out altogether, not written as null.
    tuned.FrequencyHz = 14205000;
    readings::Reading infinite = ok;
    // JSON has no number for infinity, so the SWR alone becomes null while the watts stay.
    infinite.Values.Swr = std::numeric_limits<float>::infinity();
    const struct {
        readings::Reading outcome;
        bool alarm;
        const char* json;
    } cases[] = {
        {ok, false,
         R"({"time":"2026-05-04T10:11:12.345","status":"Vantor data ok","fwd_adc":100,"ref_adc":20,"fwd_w":10.175,"ref_w":2,"swr":2.592929,"alarm":false})"},
        {ok, true,
         R"({"time":"2026-05-04T10:11:12.345","status":"Vantor data ok","fwd_adc":100,"ref_adc":20,"fwd_w":10.175,"ref_w":2,"swr":2.592929,"alarm":true})"},
        {tuned, false,
         R"({"time":"2026-05-04T10:11:12.345","status":"Vantor data ok","fwd_adc":100,"ref_adc":20,"fwd_w":10.175,"ref_w":2,"swr":2.592929,"freq_hz":14205000,"alarm":false})"},
        {timeout, false,
         R"({"time":"2026-05-04T10:11:12.345","status":"Vantor data timeout - ? on receive ?","fwd_adc":null,"ref_adc":null,"fwd_w":null,"ref_w":null,"swr":null,"alarm":false})"},
        {infinite, false,
         R"({"time":"2026-05-04T10:11:12.345","status":"Vantor data ok","fwd_adc":100,"ref_adc":20,"fwd_w":10.175,"ref_w":2,"swr":null,"alarm":false})"},
    };
    // Taken by value because the table is const and the alarm flag is written into the reading.
    for (auto c : cases) {
        c.outcome.Alarm.High = c.alarm;
        EXPECT_EQ(publish::ReadingJson("2026-05-04T10:11:12.345", c.outcome), c.json);
    }
}

TEST(ReadingJson, EscapesStrings) {
    EXPECT_EQ(JsonString(QStringLiteral("a\"b\\c\nd\x01 \u00e9")), "\"a\\\"b\\\\c\\nd\\u0001 \xc3\xa9\"");
}
