#pragma once
/// A stand-in of our own for the platform's on-device language-model framework, shaped after the
/// few calls the model adapter (ondevice_model/AppleOnDeviceModel.h) makes: the running system's
/// version, the default model's availability and context size, a conversation with instructions
/// that answers a prompt as text or as JSON constrained by a schema built at run time, the
/// generation options, and the framework's errors. The framework does not exist on this machine:
/// Platform::current() says so, and the adapter then treats the system like one older than
/// macOS 26. Tests put a scripted Platform in its place.
///
/// Example:
///     const auto platform = FoundationModels::Platform::current();
///     if (platform->hasFramework() && platform->operatingSystemVersion().isAtLeast(26)) ...

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace FoundationModels {

struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    bool isAtLeast(int major, int minor = 0, int patch = 0) const;
    bool operator==(const OperatingSystemVersion &) const = default;
};

/// Why the default model cannot be used. `Other` stands for any reason a newer system adds.
enum class UnavailableReason { DeviceNotEligible, AppleIntelligenceNotEnabled, ModelNotReady, Other };

struct Availability {
    std::optional<UnavailableReason> unavailableReason; ///< absent: available
    bool operator==(const Availability &) const = default;
};

enum class SamplingMode { Greedy };

/// The settings of one response. The framework builds them with `sampling:` on macOS 26 and with
/// `samplingMode:` from macOS 27; `form` records which of the two made the value.
struct GenerationOptions {
    enum class Form { Sampling, SamplingMode };
    Form form = Form::Sampling;
    std::optional<FoundationModels::SamplingMode> sampling; ///< absent: the model's own sampling
    std::optional<double> temperature;
    std::optional<qint64> maximumResponseTokens;

    static GenerationOptions withSampling(std::optional<FoundationModels::SamplingMode> sampling,
                                          std::optional<double> temperature, std::optional<qint64> maximumResponseTokens);
    static GenerationOptions withSamplingMode(std::optional<FoundationModels::SamplingMode> samplingMode,
                                              std::optional<double> temperature,
                                              std::optional<qint64> maximumResponseTokens);
    bool operator==(const GenerationOptions &) const = default;
};

/// A schema node built at run time: a named choice of texts, a list, a named object with
/// properties, or a plain value type with guides.
struct DynamicGenerationSchema {
    enum class Shape { AnyOf, ArrayOf, Object, Value };
    enum class ValueType { Integer, Text, Double, Boolean };

    /// Limits an integer to a closed range.
    struct Guide {
        qint64 lower = 0;
        qint64 upper = 0;
        bool operator==(const Guide &) const = default;
    };

    struct Property {
        QString name;
        std::optional<QString> description;
        std::shared_ptr<const DynamicGenerationSchema> schema;
        bool isOptional = false;

        Property(QString name, std::optional<QString> description, const DynamicGenerationSchema &schema,
                 bool isOptional);
        bool operator==(const Property &other) const;
    };

    Shape shape = Shape::Value;
    QString name;                        ///< AnyOf, Object
    std::optional<QString> description;  ///< AnyOf, Object
    QStringList anyOf;                   ///< AnyOf: the texts to choose from
    std::shared_ptr<const DynamicGenerationSchema> arrayOf; ///< ArrayOf: the element schema
    std::optional<qint64> minimumElements;                  ///< ArrayOf
    std::optional<qint64> maximumElements;                  ///< ArrayOf
    std::vector<Property> properties;    ///< Object, in order
    ValueType type = ValueType::Text;    ///< Value
    QList<Guide> guides;                 ///< Value

    static DynamicGenerationSchema choice(QString name, std::optional<QString> description, QStringList anyOf);
    static DynamicGenerationSchema array(const DynamicGenerationSchema &arrayOf, std::optional<qint64> minimumElements,
                                         std::optional<qint64> maximumElements);
    static DynamicGenerationSchema object(QString name, std::optional<QString> description,
                                          std::vector<Property> properties);
    static DynamicGenerationSchema value(ValueType type, QList<Guide> guides);

    bool operator==(const DynamicGenerationSchema &other) const;
};

/// Cancelled asynchronous work.
struct CancellationError {
    bool operator==(const CancellationError &) const = default;
};

/// The conversation's errors, as the framework of macOS 26 names them. `Other` stands for a case
/// a newer system adds.
struct GenerationError {
    enum class Case {
        ExceededContextWindowSize,
        AssetsUnavailable,
        GuardrailViolation,
        UnsupportedLanguageOrLocale,
        DecodingFailure,
        RateLimited,
        ConcurrentRequests,
        Refusal,
        Other,
    };
    Case errorCase = Case::Other;
    QString description;
    bool operator==(const GenerationError &) const = default;
};

/// The errors of macOS 27 and later. `Other` stands for a case a newer system adds.
struct LanguageModelError {
    enum class Case {
        ContextSizeExceeded,
        RateLimited,
        GuardrailViolation,
        Refusal,
        UnsupportedLanguageOrLocale,
        Timeout,
        Other,
    };
    Case errorCase = Case::Other;
    QString description;
    bool operator==(const LanguageModelError &) const = default;
};

/// Any other error: the full name of its type and its text description.
struct OtherError {
    QString typeName;
    QString description;
    bool operator==(const OtherError &) const = default;
};

using Error = std::variant<CancellationError, GenerationError, LanguageModelError, OtherError>;

/// The error's own text description.
QString describe(const Error &error);

/// A finished schema with its root node.
struct GenerationSchema {
    DynamicGenerationSchema root;

    /// Fails, with an error of the type "FoundationModels.GenerationSchema.SchemaError", when a
    /// choice lists no texts or an object names one property twice.
    static std::variant<GenerationSchema, Error> make(const DynamicGenerationSchema &root,
                                                      const QList<DynamicGenerationSchema> &dependencies);
};

/// Structured output of a response.
struct GeneratedContent {
    QString jsonString;
};

/// One conversation with the default model, with its instructions and no tools. Each call blocks
/// until the answer or an error; `cancel` makes it fail with CancellationError.
class LanguageModelSession {
public:
    virtual ~LanguageModelSession() = default;
    virtual void prewarm(const std::optional<QString> &promptPrefix) = 0;
    virtual std::variant<QString, Error> respond(const QString &prompt, const GenerationOptions &options,
                                                 std::stop_token cancel) = 0;
    virtual std::variant<GeneratedContent, Error> respond(const QString &prompt, const GenerationSchema &schema,
                                                          bool includeSchemaInPrompt, const GenerationOptions &options,
                                                          std::stop_token cancel) = 0;
};

/// What the running system offers.
class Platform {
public:
    virtual ~Platform() = default;
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
    /// Whether the (weakly linked) framework is present at all.
    virtual bool hasFramework() const = 0;
    /// The default system model's availability.
    virtual Availability availability() const = 0;
    /// The default model's context window in tokens; exists from macOS 26.4.
    virtual qint64 contextSize() const = 0;
    /// A new conversation with the default model, no tools and these instructions.
    virtual std::unique_ptr<LanguageModelSession> makeSession(const QString &instructions) = 0;

    /// This machine: its macOS version (0.0.0 on any other system) and no framework.
    static std::shared_ptr<Platform> current();
};

} // namespace FoundationModels
