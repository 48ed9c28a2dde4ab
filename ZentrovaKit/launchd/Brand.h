#pragma once
/// The product's fixed names. User texts built at run time splice these in; the library reads the
/// former names to keep using files that the product wrote under its earlier name.
///
/// Example: Brand::formerLowercaseNames() gives {"zentrova"}.

#include <QString>
#include <QStringList>

namespace Brand {

QString name();             ///< "Pellimore"
QString lowercaseName();    ///< "pellimore"
QString agentName();        ///< "Pellimore Agent"
const QStringList &formerNames();   ///< {"Zentrova"}
QStringList formerLowercaseNames(); ///< each former name lower-cased, in the same order

} // namespace Brand
