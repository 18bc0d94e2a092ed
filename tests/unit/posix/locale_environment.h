#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets the variables that choose the user's locale for as long as the object lives, then
// puts back what was there. A null value leaves the variable unset.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* lcAll, const char* lcCtype, const char* lang) {
        Set("LC_ALL", lcAll);
        Set("LC_CTYPE", lcCtype);
        Set("LANG", lang);
    }
    // Only LANG set: the usual way a user's language is chosen.
    explicit LocaleEnvironment(const char* lang) : LocaleEnvironment(nullptr, nullptr, lang) {}
    ~LocaleEnvironment() {
        for (const Saved& saved : saved_)
            Put(saved.name, saved.value ? saved.value->c_str() : nullptr);
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };

    static void Put(const char* name, const char* value) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_[count_++] = {name, old ? std::optional<std::string>(old) : std::nullopt};
        Put(name, value);
    }

    Saved saved_[3];
    int count_ = 0;
};
