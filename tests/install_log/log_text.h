// Helpers of the install log tests: a record's normal form and a body's records as texts.
#pragma once
#include <doctest/doctest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "install_log.h"

namespace logtext {

inline std::string Normalised(const char* text)
{
    char* copy = (char*)malloc(strlen(text) + 1);
    strcpy(copy, text);
    NormaliseRecord(&copy);
    std::string result = copy;
    free(copy);
    return result;
}

// The records of a body, newest first.
inline std::vector<std::string> Records(const std::string& body)
{
    LogRecord* list = nullptr;
    REQUIRE(ParseLogBody(body.c_str(), &list) == LOG_OK);
    std::vector<std::string> texts;
    for (LogRecord* r = list; r; r = r->next) texts.push_back(r->text);
    FreeRecordList(list);
    return texts;
}

}  // namespace logtext
