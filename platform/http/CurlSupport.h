#pragma once

// Pieces both libcurl clients of this folder share; not for use outside it.

#include <QString>

#include <curl/curl.h>

#include <memory>

namespace rovenzia::curl {

void initOnce();

struct EasyDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// The Italian words for a transfer failure (curl's English detail is not
// shown to the user).
QString failureText(CURLcode code);

} // namespace rovenzia::curl
