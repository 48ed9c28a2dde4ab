#pragma once
// Test check: reading a plist while keeping only the value of "Keep" agrees with the full read,
// for the XML and the binary format alike.

#include "launchd/Plist.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

/// Keeps the value of "Keep" only.
inline bool keepsKeep(const QString &key)
{
    return key == u"Keep";
}

/// `bytes`, the dictionary {"Keep": [true], "Skip": ...}, reads whole and kept alike: both read
/// when `readable` is true, the kept read then holding the two keys and Keep's value; otherwise
/// both fail with the same error. Wrap in ASSERT_NO_FATAL_FAILURE.
inline void expectKeepingReadsAsWhole(const QByteArray &bytes, bool readable)
{
    const auto whole = Plist::read(bytes);
    const auto kept = Plist::readKeeping(bytes, keepsKeep);
    ASSERT_EQ(std::holds_alternative<PlistValue>(whole), readable);
    ASSERT_EQ(std::holds_alternative<PlistValue>(kept), readable);
    if (!readable) {
        EXPECT_EQ(std::get<PlistError>(kept), std::get<PlistError>(whole));
        return;
    }
    const PlistDictionary &root = *std::get<PlistValue>(kept).asDictionary();
    EXPECT_EQ(root.keys(), (QStringList{QStringLiteral("Keep"), QStringLiteral("Skip")}));
    EXPECT_EQ(*root.value(QStringLiteral("Keep")), PlistValue(PlistArray{PlistValue::boolean(true)}));
}
