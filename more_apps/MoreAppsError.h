#pragma once
/// Why a copy of the cross-promotion feed was rejected. It carries no sentence for users: callers
/// treat any error as "this copy is unusable".
///
/// Example: MoreAppsError::invalid(u"tint of quillnest"_s)

#include <QString>

struct MoreAppsError {
    enum class Kind {
        Schema,   ///< "schema" is not 1; `found` holds the value
        Count,    ///< no entries, or more than allowed; `found` holds the number of entries
        Invalid,  ///< an entry breaks a rule; `message` names the rule and the entry
        TooLarge, ///< the document is larger than the size limit
        NotJSON,  ///< the bytes are not a readable feed document
    };
    Kind kind = Kind::NotJSON;
    qint64 found = 0;
    QString message;

    static MoreAppsError schema(qint64 found);
    static MoreAppsError count(qint64 found);
    static MoreAppsError invalid(const QString &message);
    static MoreAppsError tooLarge();
    static MoreAppsError notJSON();

    bool operator==(const MoreAppsError &) const = default;
};
