/*
 * Opens the three built programs as data files and checks the resources that Windows reads from
 * them. ResourceFile holds a loaded program and hands out its resources; the test copies the
 * manifest's bytes, parses them as XML and looks up the settings by XPath, then asks whether an
 * icon and a version resource exist. The programs' paths are fixed at build time.
 */
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>
#include <windows.h>

// Each program's resources as Windows' loader reads them: the application manifest, the icon
// and the version resource.

namespace {

/// A program's file, loaded for its resources only.
class ResourceFile {
public:
    // Loading as data runs no code of the program. A failure leaves a null module, so callers
    // check loaded() first: the Windows resource calls take a null module for the running program
    // itself.
    explicit ResourceFile(const char* path)
        : module_(LoadLibraryExA(path, nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ResourceFile() {
        if (module_)
            FreeLibrary(module_);
    }
    // A copy would free the same module twice.
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    bool loaded() const { return module_ != nullptr; }

    bool has(LPCTSTR type, LPCTSTR name) const {
        // Windows wants the name before the type, the reverse of this class's own order.
        return FindResource(module_, name, type) != nullptr;
    }

    /// The bytes of a resource; empty when the file has none of that type and name.
    std::string bytes(LPCTSTR type, LPCTSTR name) const {
        HRSRC found = FindResource(module_, name, type);
        HGLOBAL data = found ? LoadResource(module_, found) : nullptr;
        const void* start = data ? LockResource(data) : nullptr;
        if (!start)
            return {};
        // The pointer leads into the loaded module, so the bytes are copied to outlive it, with
        // the size given because a resource has no terminator.
        return {static_cast<const char*>(start), SizeofResource(module_, found)};
    }

private:
    HMODULE module_;
};

/// The text of the element at the path (XPath), trimmed; empty when there is none.
std::string textAt(const pugi::xml_document& document, const char* path) {
    const pugi::xpath_node node = document.select_node(path);
    std::string text = node ? node.node().text().get() : "";
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    // A missing or blank text has no first character to keep and gives an empty string. For a
    // blank, true/pm and a line end, first is 1 and last is 7, so 7 characters are kept.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

const char* const programs[] = {MONDREL_CONNECTOR, MONDREL_STATSIM, MONDREL_BOARDVIEW};

} // namespace

TEST(ProgramResources, EachProgramDeclaresWindows10And11PerMonitorScalingAndCommonControls) {
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const ResourceFile file(program);
        ASSERT_TRUE(file.loaded()) << "error " << GetLastError();
        // The one manifest Windows reads when it starts a program.
        const std::string manifest = file.bytes(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
        ASSERT_FALSE(manifest.empty()) << "no manifest resource 1";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_buffer(manifest.data(), manifest.size())) << manifest;

        EXPECT_STREQ(document.document_element().name(), "assembly");
        // pugixml keeps xmlns as a plain attribute and does not resolve namespaces, so the paths
        // below use bare element names.
        EXPECT_STREQ(document.document_element().attribute("xmlns").value(),
                     "urn:schemas-microsoft-com:asm.v1");
        EXPECT_STREQ(document
                         .select_node("/assembly/trustInfo/security/requestedPrivileges/"
                                      "requestedExecutionLevel/@level")
                         .attribute()
                         .value(),
                     "asInvoker");
        EXPECT_TRUE(document.select_node("/assembly/compatibility/application/"
                                         "supportedOS[@Id='{8e0f7a12-bfb3-4fe8-b9a5-"
                                         "48fd50a15a9a}']"))
            << "Windows 10 and 11";
        EXPECT_EQ(textAt(document, "/assembly/application/windowsSettings/dpiAwareness"),
                  "PerMonitorV2");
        EXPECT_EQ(textAt(document, "/assembly/application/windowsSettings/dpiAware"), "true/pm");
        EXPECT_FALSE(document.select_node("//activeCodePage")) << "the system's code page stays";
        const pugi::xml_node controls =
            document
                .select_node("/assembly/dependency/dependentAssembly/assemblyIdentity"
                             "[@name='Microsoft.Windows.Common-Controls']")
                .node();
        // Without the dependency the node is null and its attributes read as empty strings, so the
        // comparison fails instead of crashing.
        EXPECT_STREQ(controls.attribute("version").value(), "6.0.0.0");
        EXPECT_STREQ(controls.attribute("publicKeyToken").value(), "6595b64144ccf1df");

        EXPECT_TRUE(file.has(RT_GROUP_ICON, TEXT("IDI_ICON1"))) << "the icon";
        EXPECT_TRUE(file.has(RT_VERSION, MAKEINTRESOURCE(VS_VERSION_INFO))) << "the version";
    }
}
