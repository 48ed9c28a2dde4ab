/*
 * Checks schema validation through a table of JSON texts, each with the exact message expected or
 * none when the value is valid. The messages are compared whole, so wording, path and the choice
 * of the first problem are all fixed here. A second test covers equality of schemas that are built
 * separately.
 */
#include "ondevice_model/AISchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Wraps the text in a list, so that a bare number, string or null can be parsed too, and takes the
// one item out again. Malformed text would give an undefined value, not a parse error, so a typing
// slip in a row shows up as an odd message.
QJsonValue parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}

// An optional field listed before a required one, so rows can tell a missing key from a null one
// and see which field is checked first.
const AISchema kKindTime = AISchema::object({
    AIField(u"kind"_s, AISchema::optional(AISchema::choice({u"Every day"_s, u"At login"_s})), u"what starts the task"_s),
    AIField(u"time"_s, AISchema::choice({u"none"_s, u"9"_s})),
});

} // namespace

TEST(AISchema, checkGivesTheFirstProblemWithItsPath)
{
    // Longer than the 40 graphemes a message quotes, so the last part must be cut off.
    const QString sixty = QString(u'x').repeated(60);
    struct Case {
        const char *name;
        AISchema schema;
        QByteArray json;
        std::optional<QString> message;
    };
    // Some rows hold two problems to fix the order: {"kind": 3} has a wrong kind and no time, and
    // the kind is reported because its field comes first. The digits expected for 1e30 are the
    // exact value of the nearest double, which is why they are not a one followed by zeros.
    const Case cases[] = {
        {"kind may be left out", kKindTime, R"({"time": "9"})", std::nullopt},
        {"kind may be null", kKindTime, R"({"kind": null, "time": "none", "extra": 1})", std::nullopt},
        {"unlisted kind", kKindTime, R"({"kind": "Hourly", "time": "9"})",
         u"answer.kind: \u201CHourly\u201D isn't one of the choices"_s},
        {"required field missing", kKindTime, R"({"kind": "At login"})", u"answer.time: missing"_s},
        {"fields checked in list order", kKindTime, R"({"kind": 3})", u"answer.kind: not text"_s},
        {"not an object", kKindTime, R"(["9"])", u"answer: not an object"_s},
        {"empty object", AISchema::object({}), "{}", std::nullopt},
        {"integer outside", AISchema::integer(AISchema::Range{1, 31}), "32", u"answer: 32 is outside 1...31"_s},
        {"integer below", AISchema::integer(AISchema::Range{1, 31}), "-4", u"answer: -4 is outside 1...31"_s},
        {"fraction", AISchema::integer(AISchema::Range{1, 31}), "2.5", u"answer: not a whole number"_s},
        {"whole written as real", AISchema::integer(AISchema::Range{1, 31}), "3.0", std::nullopt},
        {"integer without range", AISchema::integer(), "-9007199254740993", std::nullopt},
        {"huge whole number", AISchema::integer(AISchema::Range{1, 31}), "1e30",
         u"answer: 1000000000000000019884624838656 is outside 1...31"_s},
        {"integer as text", AISchema::integer(), "\"3\"", u"answer: not a whole number"_s},
        {"too many items first", AISchema::array(AISchema::string(), 2), "[1, 2, 3]", u"answer: 3 items, at most 2"_s},
        {"bad item", AISchema::array(AISchema::string(), 2), R"(["a", 2])", u"answer[1]: not text"_s},
        {"empty list", AISchema::array(AISchema::string(), 0), "[]", std::nullopt},
        {"not a list", AISchema::array(AISchema::string()), "{}", u"answer: not a list"_s},
        {"nested path", AISchema::object({AIField(u"days"_s, AISchema::array(AISchema::boolean()))}),
         R"({"days": [true, 1]})", u"answer.days[1]: not true/false"_s},
        {"bare string", AISchema::string(), "\"every day\"", std::nullopt},
        {"string wanted", AISchema::string(), "null", u"answer: not text"_s},
        {"true is a number", AISchema::number(), "true", std::nullopt},
        {"number wanted", AISchema::number(), "\"1\"", u"answer: not a number"_s},
        {"one is not true", AISchema::boolean(), "1", u"answer: not true/false"_s},
        {"long choice cut", AISchema::choice({u"a"_s}), '"' + sixty.toUtf8() + '"',
         u"answer: \u201C"_s + sixty.left(40) + u"\u201D isn't one of the choices"_s},
        {"choice by canonical equivalence", AISchema::choice({u"caf\u00E9"_s}), "\"cafe\xCC\x81\"", std::nullopt},
    };
    for (const Case &c : cases) {
        // Tells which row failed, as the rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AISchema::check(parse(c.json.constData()), u"answer"_s, c.schema), c.message);
    }
}

TEST(AISchema, comparedStructurally)
{
    // The two sides hold different inner pointers, so they are equal only if the nested schemas
    // are compared by value.
    EXPECT_EQ(AISchema::array(AISchema::choice({u"a"_s}), 2), AISchema::array(AISchema::choice({u"a"_s}), 2));
    EXPECT_NE(AISchema::array(AISchema::choice({u"a"_s}), 2), AISchema::array(AISchema::choice({u"b"_s}), 2));
    // A list with a limit differs from one without, just as an integer with a range does below.
    EXPECT_NE(AISchema::array(AISchema::string(), 2), AISchema::array(AISchema::string()));
    EXPECT_NE(AISchema::integer(), AISchema::integer(AISchema::Range{1, 2}));
    EXPECT_NE(AISchema::optional(AISchema::string()), AISchema::string());
    EXPECT_EQ(kKindTime, kKindTime);
    // A field's description counts in equality, although check never reads it.
    EXPECT_NE(AISchema::object({AIField(u"a"_s, AISchema::string(), u"d"_s)}),
              AISchema::object({AIField(u"a"_s, AISchema::string())}));
}
