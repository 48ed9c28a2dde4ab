/*
 * Creates import requests that stay distinct even when their items match.
 */
#include "Zentrova/model/ImportRequest.h"

ImportRequest ImportRequest::make(QList<ImportItem> items)
{
    return {QUuid::createUuid(), std::move(items)};
}
