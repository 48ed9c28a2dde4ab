/*
 * Checks the current platform's answers, the ordering of versions and which schema trees are
 * accepted, using nothing but the header's public calls. Failures come back as values in nested
 * variants, so each test asserts the outer alternative before it reads the error inside.
 */
#include "platform/foundation_models/FoundationModels.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace FoundationModels;

TEST(FoundationModels, thisMachineHasNoFramework)
{
    const auto platform = Platform::current();
    EXPECT_FALSE(platform->hasFramework());
    EXPECT_FALSE(platform->operatingSystemVersion().isAtLeast(26));
    // Should anything reach a conversation here, it fails like a model whose assets are missing.
    const auto reply = platform->makeSession(u"i"_s)->respond(u"p"_s, GenerationOptions{}, {});
    // Fatal, because std::get on the next line throws when the variant holds the text alternative
    // instead.
    ASSERT_TRUE(std::holds_alternative<Error>(reply));
    const auto *error = std::get_if<GenerationError>(&std::get<Error>(reply));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorCase, GenerationError::Case::AssetsUnavailable);
}

TEST(FoundationModels, versionTests)
{
    struct Case {
        OperatingSystemVersion version;
        int major, minor;
        bool atLeast;
    };
    // The first differing part decides: 27.0 passes against 26.4 although its minor is lower, and
    // 26.3.9 fails because a high patch cannot make up for a lower minor.
    const Case cases[] = {
        {{26, 0, 0}, 26, 0, true}, {{25, 9, 9}, 26, 0, false}, {{26, 3, 9}, 26, 4, false},
        {{26, 4, 0}, 26, 4, true}, {{27, 0, 0}, 26, 4, true},  {{0, 0, 0}, 26, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.version.major << '.' << c.version.minor << '.' << c.version.patch);
        EXPECT_EQ(c.version.isAtLeast(c.major, c.minor), c.atLeast);
    }
}

TEST(FoundationModels, schemaNeedsChoicesAndDistinctProperties)
{
    using Node = DynamicGenerationSchema;
    const Node fine = Node::object(u"Answer"_s, std::nullopt,
                                   {Node::Property(u"a"_s, std::nullopt, Node::choice(u"C"_s, std::nullopt, {u"x"_s}), true)});
    const auto made = GenerationSchema::make(fine, {});
    ASSERT_TRUE(std::holds_alternative<GenerationSchema>(made));
    EXPECT_EQ(std::get<GenerationSchema>(made).root, fine);

    const Node twice = Node::object(u"Answer"_s, std::nullopt,
                                    {Node::Property(u"a"_s, std::nullopt, Node::value(Node::ValueType::Text, {}), false),
                                     Node::Property(u"a"_s, std::nullopt, Node::value(Node::ValueType::Text, {}), false)});
    // The empty choice sits inside an array, so make() has to look into element schemas, not just
    // at the root, to reject it.
    const Node empty = Node::array(Node::choice(u"ListItem"_s, std::nullopt, {}), std::nullopt, std::nullopt);
    struct Case {
        const char *name;
        Node root;
        QString description;
    };
    const Case cases[] = {
        {"duplicate property", twice, u"duplicateProperty: Answer names a twice"_s},
        {"empty choice", empty, u"emptyTypeChoices: ListItem offers nothing to choose"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rejected = GenerationSchema::make(c.root, {});
        // A wrongly accepted schema ends the whole test here, so later cases do not run.
        ASSERT_TRUE(std::holds_alternative<Error>(rejected));
        // Compares the type name and the full text, which names the offending node: for the array
        // that is its element, ListItem.
        EXPECT_EQ(std::get<Error>(rejected),
                  Error(OtherError{u"FoundationModels.GenerationSchema.SchemaError"_s, c.description}));
    }
}
