#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace vevedstudio {

// A language table: texts by key. A key the table does not hold answers
// with the key itself.
class ILocalizationManager {
public:
    virtual ~ILocalizationManager() = default;
    virtual bool initLanguageData(const std::string& file) = 0;
    virtual std::string getLocalizationString(const std::string& key) = 0;
};

// A table read from a JSON object of key → text.
class JsonLocalizationManager : public ILocalizationManager {
public:
    static JsonLocalizationManager* getInstance();
    static void destroyInstance();

    ~JsonLocalizationManager() override;
    bool initLanguageData(const std::string& file) override;
    std::string getLocalizationString(const std::string& key) override;

private:
    struct Document;
    std::unique_ptr<Document> _document;
};

// A table read from a language ".csb" (a flatbuffers language set).
class BinLocalizationManager : public ILocalizationManager {
public:
    static BinLocalizationManager* getInstance();
    static void destroyInstance();

    bool initLanguageData(const std::string& file) override;
    std::string getLocalizationString(const std::string& key) override;

private:
    std::unordered_map<std::string, std::string> _texts;
};

// The table the studio text readers consult; the binary one until a program
// chooses another.
ILocalizationManager* getCurrentLocalizationManager();
void setCurrentLocalizationManager(ILocalizationManager* manager, bool isBinary);
bool isBinaryLocalizationManager();

} // namespace vevedstudio
