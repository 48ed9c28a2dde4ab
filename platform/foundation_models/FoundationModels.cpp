/*
 * Builds and checks the values handed to the on-device model, and supplies the platform object for
 * this machine. Schemas are trees: the factory functions make one node each and share child nodes
 * as constants, equality walks two trees together, and GenerationSchema::make walks a tree for
 * mistakes before it yields a schema. Platform::current() hands out a single ThisMachine, which
 * reports no framework and whose sessions answer requests with an error.
 */
#include "platform/foundation_models/FoundationModels.h"

#include <QOperatingSystemVersion>
#include <QSet>
#include <tuple>

using namespace Qt::StringLiterals;

namespace FoundationModels {

// Compares major first, then minor, then patch, so a later field matters only when the earlier
// ones are equal. 15.7.1 is below 26.0.0 whatever its minor number, and 26.1.0 is above 26.0.5.
bool OperatingSystemVersion::isAtLeast(int atLeastMajor, int atLeastMinor, int atLeastPatch) const
{
    return std::tie(major, minor, patch) >= std::tie(atLeastMajor, atLeastMinor, atLeastPatch);
}

// Differs from withSamplingMode only in the form it records; the three settings are stored alike.
GenerationOptions GenerationOptions::withSampling(std::optional<FoundationModels::SamplingMode> sampling,
                                                  std::optional<double> temperature,
                                                  std::optional<qint64> maximumResponseTokens)
{
    return {Form::Sampling, sampling, temperature, maximumResponseTokens};
}

GenerationOptions GenerationOptions::withSamplingMode(std::optional<FoundationModels::SamplingMode> samplingMode,
                                                      std::optional<double> temperature,
                                                      std::optional<qint64> maximumResponseTokens)
{
    return {Form::SamplingMode, samplingMode, temperature, maximumResponseTokens};
}

// The schema is copied to the heap because a schema holds properties and each property holds a
// schema; the pointer is what lets the type nest in itself. Deeper nodes are shared with the
// original, not copied, which works because they are const.
DynamicGenerationSchema::Property::Property(QString name, std::optional<QString> description,
                                            const DynamicGenerationSchema &schema, bool isOptional)
    : name(std::move(name))
    , description(std::move(description))
    , schema(std::make_shared<const DynamicGenerationSchema>(schema))
    , isOptional(isOptional)
{
}

// Compares the nodes' contents, not their addresses, so trees built separately can be equal. Two
// null pointers are equal, and a null never equals a node; the check also keeps the dereference
// below valid.
static bool sameNode(const std::shared_ptr<const DynamicGenerationSchema> &a,
                     const std::shared_ptr<const DynamicGenerationSchema> &b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

bool DynamicGenerationSchema::Property::operator==(const Property &other) const
{
    return name == other.name && description == other.description && isOptional == other.isOptional
        && sameNode(schema, other.schema);
}

// Sets only the fields its shape uses and leaves the others at their defaults, as the other
// factories do. Equality compares every field, so a leftover value in an unused one would make two
// like nodes differ.
DynamicGenerationSchema DynamicGenerationSchema::choice(QString name, std::optional<QString> description,
                                                        QStringList anyOf)
{
    DynamicGenerationSchema node;
    node.shape = Shape::AnyOf;
    node.name = std::move(name);
    node.description = std::move(description);
    node.anyOf = std::move(anyOf);
    return node;
}

DynamicGenerationSchema DynamicGenerationSchema::array(const DynamicGenerationSchema &arrayOf,
                                                       std::optional<qint64> minimumElements,
                                                       std::optional<qint64> maximumElements)
{
    DynamicGenerationSchema node;
    node.shape = Shape::ArrayOf;
    // The element schema is copied, so the caller's own object may change or go away afterwards.
    node.arrayOf = std::make_shared<const DynamicGenerationSchema>(arrayOf);
    node.minimumElements = minimumElements;
    node.maximumElements = maximumElements;
    return node;
}

DynamicGenerationSchema DynamicGenerationSchema::object(QString name, std::optional<QString> description,
                                                        std::vector<Property> properties)
{
    DynamicGenerationSchema node;
    node.shape = Shape::Object;
    node.name = std::move(name);
    node.description = std::move(description);
    node.properties = std::move(properties);
    return node;
}

DynamicGenerationSchema DynamicGenerationSchema::value(ValueType type, QList<Guide> guides)
{
    DynamicGenerationSchema node;
    node.shape = Shape::Value;
    node.type = type;
    node.guides = std::move(guides);
    return node;
}

// Recurses through sameNode and the properties' own comparison. Order counts: the same choices or
// properties listed in another order make a different schema.
bool DynamicGenerationSchema::operator==(const DynamicGenerationSchema &other) const
{
    return shape == other.shape && name == other.name && description == other.description && anyOf == other.anyOf
        && sameNode(arrayOf, other.arrayOf) && minimumElements == other.minimumElements
        && maximumElements == other.maximumElements && properties == other.properties && type == other.type
        && guides == other.guides;
}

QString describe(const Error &error)
{
    if (std::holds_alternative<CancellationError>(error))
        return QStringLiteral("CancellationError()");
    if (const auto *generation = std::get_if<GenerationError>(&error))
        return generation->description;
    if (const auto *languageModel = std::get_if<LanguageModelError>(&error))
        return languageModel->description;
    // Only OtherError may be left here. If Error gains another alternative, it needs a branch
    // above, or std::get throws.
    return std::get<OtherError>(error).description;
}

// Walks the tree depth first and returns the first problem found, or nothing when there is none.
// For an object whose property is an array of choices with an empty list, the calls go object,
// array, choice, and the "emptyTypeChoices" text comes back up unchanged.
static std::optional<QString> schemaProblem(const DynamicGenerationSchema &node)
{
    switch (node.shape) {
    case DynamicGenerationSchema::Shape::AnyOf:
        if (node.anyOf.isEmpty())
            return u"emptyTypeChoices: "_s + node.name + u" offers nothing to choose"_s;
        return std::nullopt;
    case DynamicGenerationSchema::Shape::ArrayOf:
        // An array node without an element schema is not counted as a problem; the test guards the
        // dereference.
        return node.arrayOf ? schemaProblem(*node.arrayOf) : std::nullopt;
    case DynamicGenerationSchema::Shape::Object: {
        // The set belongs to one object, so a nested object may reuse a name of its parent. With
        // properties "a", "b", "a" the third is reported before its own schema is looked at.
        QSet<QString> names;
        for (const auto &property : node.properties) {
            if (names.contains(property.name))
                return u"duplicateProperty: "_s + node.name + u" names "_s + property.name + u" twice"_s;
            names.insert(property.name);
            if (auto problem = property.schema ? schemaProblem(*property.schema) : std::nullopt)
                return problem;
        }
        return std::nullopt;
    }
    case DynamicGenerationSchema::Shape::Value:
        return std::nullopt;
    }
    return std::nullopt;
}

std::variant<GenerationSchema, Error> GenerationSchema::make(const DynamicGenerationSchema &root,
                                                             const QList<DynamicGenerationSchema> &dependencies)
{
    // Dependencies are checked before the root, so when both have a problem the dependency's is
    // the one returned.
    for (const auto &node : dependencies) {
        if (auto problem = schemaProblem(node))
            return OtherError{QStringLiteral("FoundationModels.GenerationSchema.SchemaError"), *problem};
    }
    if (auto problem = schemaProblem(root))
        return OtherError{QStringLiteral("FoundationModels.GenerationSchema.SchemaError"), *problem};
    return GenerationSchema{root};
}

namespace {

// What this machine offers: no framework. Nothing reaches the session, since the adapter is handed
// out only where the framework exists; should anything ask, it fails as missing assets would.
class AbsentSession final : public LanguageModelSession {
public:
    void prewarm(const std::optional<QString> &) override {}

    // Fails at once, so there is nothing for the stop token to interrupt.
    std::variant<QString, Error> respond(const QString &, const GenerationOptions &, std::stop_token) override
    {
        return missing();
    }

    std::variant<GeneratedContent, Error> respond(const QString &, const GenerationSchema &, bool,
                                                  const GenerationOptions &, std::stop_token) override
    {
        return missing();
    }

private:
    // The single source of the error for both kinds of request, so they fail alike.
    static Error missing()
    {
        return GenerationError{GenerationError::Case::AssetsUnavailable,
                               QStringLiteral("assetsUnavailable: the on-device model is not on this system")};
    }
};

class ThisMachine final : public Platform {
public:
    OperatingSystemVersion operatingSystemVersion() const override
    {
        const QOperatingSystemVersion running = QOperatingSystemVersion::current();
        // On other systems the version numbers would mean something else, and a large one could
        // pass a test meant for macOS, so the default version is returned.
        if (running.type() != QOperatingSystemVersion::MacOS)
            return {};
        // Qt gives -1 for a minor or micro number it does not know. Left as it is, 26 with an
        // unknown minor would rank below 26.0.0 and fail isAtLeast(26); raised to 0 it passes.
        return {running.majorVersion(), qMax(running.minorVersion(), 0), qMax(running.microVersion(), 0)};
    }

    // This alone makes OnDeviceAI report the model as unavailable, whatever the system version.
    bool hasFramework() const override { return false; }

    Availability availability() const override { return {UnavailableReason::Other}; }

    qint64 contextSize() const override { return 0; }

    std::unique_ptr<LanguageModelSession> makeSession(const QString &) override
    {
        return std::make_unique<AbsentSession>();
    }
};

} // namespace

std::shared_ptr<Platform> Platform::current()
{
    // Made on the first call, which C++ keeps to one even with several threads, and then shared by
    // all callers until the program ends.
    static const std::shared_ptr<Platform> machine = std::make_shared<ThisMachine>();
    return machine;
}

} // namespace FoundationModels
