#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veved2d {

class PUAbstractNode;
using PUAbstractNodeList = std::vector<PUAbstractNode*>;

enum class PUAbstractNodeType {
    Untyped = 0,
    Atom = 1,
    Object = 2,
    Property = 3,
};

// A node of the abstract tree that the translators read. Each node is owned
// by its parent (a top-level node by the compiler's cache); deleting one
// deletes its subtree.
class PUAbstractNode {
public:
    std::string file;
    int line = 0;
    PUAbstractNodeType type = PUAbstractNodeType::Untyped;
    PUAbstractNode* parent = nullptr;
    // The engine object a translator built for this node; not owned.
    void* context = nullptr;

    explicit PUAbstractNode(PUAbstractNode* ptr) : parent(ptr) {}
    virtual ~PUAbstractNode() = default;
    PUAbstractNode(const PUAbstractNode&) = delete;
    PUAbstractNode& operator=(const PUAbstractNode&) = delete;

    // A deep copy with the same parent.
    virtual PUAbstractNode* clone() const = 0;
    // An atom's value, an object's class, a property's name.
    virtual std::string getValue() const = 0;
};

class PUAtomAbstractNode : public PUAbstractNode {
public:
    std::string value;

    explicit PUAtomAbstractNode(PUAbstractNode* ptr);
    PUAbstractNode* clone() const override;
    std::string getValue() const override { return value; }
};

class PUObjectAbstractNode : public PUAbstractNode {
public:
    std::string name;
    std::string cls;
    PUAbstractNodeList children;
    PUAbstractNodeList values;

    explicit PUObjectAbstractNode(PUAbstractNode* ptr);
    ~PUObjectAbstractNode() override;
    PUAbstractNode* clone() const override;
    std::string getValue() const override { return cls; }

    void setVariable(const std::string& name, const std::string& value);
    // Looks in this object, then in each enclosing object: (found, value).
    std::pair<bool, std::string> getVariable(const std::string& name) const;
    const std::map<std::string, std::string>& getVariables() const { return _env; }

private:
    std::map<std::string, std::string> _env;
};

class PUPropertyAbstractNode : public PUAbstractNode {
public:
    std::string name;
    PUAbstractNodeList values;

    explicit PUPropertyAbstractNode(PUAbstractNode* ptr);
    ~PUPropertyAbstractNode() override;
    PUAbstractNode* clone() const override;
    std::string getValue() const override { return name; }
};

} // namespace veved2d
