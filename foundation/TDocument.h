#pragma once
// The base of every document: a file (folder, name, extension), a description, the modified flag,
// a parent with owned child documents, and the views told about every change. Subclasses write and
// read the content (WriteData, ReadData) and add properties numbered from 10.
//
// Threads: properties and the lists may be used from any thread. A notification from a worker
// reaches the views while the lists stay locked, which is safe because a view that belongs to
// another thread only queues it; on the user-interface thread the lists are free while the views
// run, so a handler may attach, detach or destroy views and wait for a worker.

#include "foundation/DocumentMessages.h"
#include "foundation/TDocumentObserver.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A property's value in its own type.
using TPropertyValue = std::variant<std::string, std::int32_t, bool, double>;

class TDocument {
public:
    // Property numbers of the base; subclasses number theirs from FirstSubclassProperty.
    enum : int {
        PropDefaultFilePath = 1,
        PropDefaultFileExt = 2,
        PropFileName = 3,
        PropFileNameExt = 4,
        PropFilePath = 5,
        PropFileExt = 6,
        PropFile = 7,
        PropDescription = 8,
        FirstSubclassProperty = 10,
    };

    // Registers with the parent as its child.
    explicit TDocument(TDocument* parent = nullptr);
    // Leaves the parent, and tells the views and children that remain to forget this document. It
    // destroys neither. Never while a question about it is open (a debug build stops there).
    virtual ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    [[noreturn]] virtual void NotImplemented();
    // Writes the file if modified; a document without a name goes to SaveAs("") instead.
    virtual void Commit();
    // Settles unsaved changes before closing: false when the user cancels or the changes could not be
    // written. The question is open from its asking until the save it may lead to has ended. No leaves
    // the modified mark: the changes go with the document once another has replaced it or it is gone,
    // and until then every Open, leave and close asks again.
    virtual bool QuerySave(bool ask);
    // QuerySave asking when the document is modified. The flag is read once: a recording thread that
    // marks the document between two reads must not turn the question into a save without one.
    bool QuerySaveIfModified();

    // A question about this document stands on the screen (its box, and the save or file dialog its
    // answer leads to, each run an event loop of their own): the document must outlive it, so whatever
    // would replace or close the document meanwhile is refused (the logger and mixer tabs, the tuning
    // window). User-interface thread.
    bool QuestionOpen() const { return openQuestions_ > 0; }
    // Marks a question open for as long as it lasts, also when an exception leaves it.
    class CQuestionScope {
    public:
        explicit CQuestionScope(TDocument& document) : document_(document) { ++document_.openQuestions_; }
        ~CQuestionScope() { --document_.openQuestions_; }
        CQuestionScope(const CQuestionScope&) = delete;
        CQuestionScope& operator=(const CQuestionScope&) = delete;

    private:
        TDocument& document_;
    };
    // Reads the document from the file, then 2024 to the views: whether it was read whole. A file
    // whose first line holds no value is not read. A read that fails part-way leaves the document
    // with part of the file and its views unrefreshed: a document shown is replaced by one read into
    // a fresh document, and only once that read has succeeded.
    virtual bool Open(const std::string& path);
    // Writes the document under the path ("" or the default name: ask the views for one); whether a
    // file was written.
    virtual bool SaveAs(const std::string& path);
    // The content as UTF-8 text with "\n" line ends; the base stores it as CP1252 with CR LF.
    virtual void WriteData(std::ostream& out);
    // The file's content as UTF-8 text with "\n" line ends (CR LF or LF in the file).
    virtual void ReadData(std::istream& in);
    // Children first (except the sender), then the views, on the calling thread.
    virtual void UpdateAllViews(int message, bool flag, const TDocument* sender);
    virtual void SetParent(TDocument* parent);
    virtual TDocument* GetParent();
    virtual void AddChild(TDocument* child);
    // Removes the child and deletes it.
    virtual void RemoveChild(TDocument* child);
    virtual void DeleteAllChildren();
    // Removes the child without deleting it (a child's destructor calls this).
    virtual void ChildDestroyed(TDocument* child);
    // The number for the name (exact comparison), -1 when unknown.
    virtual int FindProperty(const std::string& name) const;
    // Copies the value and returns the number; -1 (value unchanged) for an unknown number.
    virtual int GetProperty(int number, TPropertyValue& value) const;
    // Sets the value and sends its messages; false for an unknown number or a value of the wrong type.
    virtual bool SetProperty(int number, const TPropertyValue& value);

    // By name: the text property's value, "" when unknown or not a text.
    std::string GetPropertyText(const std::string& name) const;
    // By name: the double property's value (date-times among them), 0 when unknown or not a double.
    double GetPropertyDouble(const std::string& name) const;
    bool SetPropertyByName(const std::string& name, const TPropertyValue& value);

    bool IsModified() const {
        const bool modified = modified_;
        if (markReadHook_) [[unlikely]]
            markReadHook_();
        return modified;
    }
    // For the tests of a mark set by another thread between two looks at it: `hook` runs on the
    // reading thread right after each read of the mark (its value already taken), until the test sets
    // nullptr. Set and cleared only while no other thread looks at the mark.
    void SetMarkReadHookForTesting(std::function<void()> hook) { markReadHook_ = std::move(hook); }
    // Sets the flag and sends WM_DOC_MODIFIED.
    void SetModified(bool modified);

    void AddView(TDocumentObserver* view);
    void DetachView(TDocumentObserver* view);
    // Detaches the view and destroys it.
    void RemoveView(TDocumentObserver* view);
    // Destroys every view, the last attached first.
    void DeleteAllViews();
    TDocumentObserver* GetFirstView() const;
    // A message for the first view only (WM_DOC_FINISHED from a recording thread), under the same
    // rules as UpdateAllViews.
    void NotifyFirstView(int message);

    // Sets "File", then sends WM_DOC_PATH_CHANGED and WM_DOC_NAME_CHANGED once more.
    void SetFile(const std::string& path);
    static std::string GetFile(const TDocument& document);
    // The value of a "label:" TAB "value" line: the text after the first ":", then after the first TAB.
    static std::string ReadHeaderValue(std::istream& in);
    static std::string GetDefaultDocumentName();

protected:
    // What reading a file came to: nothing read (no file, or a first line without a value), the
    // file read whole, or a read that failed once it had begun (the file gave no more bytes, or
    // ReadData found it cut short).
    enum class EFileRead { NotRead, Read, Failed };
    // Open's reading, with what it came to. The conversion boxes of ReadData show once the file was
    // read whole (or before its exception leaves); a read that failed shows none of them.
    EFileRead ReadFile(const std::string& path);
    // What a document does once it holds what the file at path says: unmodified, the file its own,
    // the views told (WM_DOC_UPDATE).
    void FileRead(const std::string& path);
    // Said by ReadData when the stream ended before a line the writer always writes, or inside one:
    // the file was cut short, and ReadFile answers Failed.
    void MarkReadCutShort() { readCutShort_ = true; }
    // Sets the flag without telling the views: a snapshot written or restored is no edit they show.
    void SetModifiedQuietly(bool modified) { modified_ = modified; }
    // Writes the content under the path through a replacement file; false when nothing was written.
    // For subclasses whose own Commit decides when to write.
    bool WriteFile(const std::string& path);

private:
    TDocNotification MakeNotification(int message) const;
    void Notify(TDocumentObserver* view, const TDocNotification& notification, bool uiThread);
    void SplitFile(const std::string& file);

    mutable std::mutex fieldsMutex_; // the texts below
    std::string fileName_;
    std::string filePath_;
    std::string fileExt_;
    std::string defaultFilePath_;
    std::string defaultFileExt_;
    std::string description_;
    std::atomic<bool> modified_{false};
    std::function<void()> markReadHook_;
    std::atomic<int> openQuestions_{0}; // asked and answered on the user-interface thread
    bool readCutShort_ = false;

    // views_, children_ and parent_. Recursive: a view handling a message on the sending thread may
    // call back into the document.
    mutable std::recursive_mutex listsMutex_;
    TDocument* parent_ = nullptr;
    std::vector<TDocument*> children_;
    std::vector<TDocumentObserver*> views_;
};
