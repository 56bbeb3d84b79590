/*
 * Implements the document base: the file-name texts are kept under one mutex and exchanged by
 * number as variant values, and the parent, children and views live under a recursive mutex.
 * Property setters announce name and path changes through UpdateAllViews, which passes a message
 * down the children first and then builds one notification for this document's views. Commit and
 * SaveAs both write through WriteFile and clear the modified mark only after a write succeeded.
 * Open goes through ReadFile, which checks the header line, rewinds, hands the text to the
 * subclass's ReadData and only then lets FileRead mark the document unmodified and refresh the
 * views.
 */
#include "foundation/TDocument.h"

#include "foundation/CFileTextBuffer.h"
#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/Folders.h"
#include "platform/ReplacementFile.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

// Index i names property i + 1, so FindProperty returns i + 1; the order here and the loop bound 8
// must stay in step with the enum in the header.
const char* const propertyNames[] = {"DefaultFilePath", "DefaultFileExt", "FileName", "FileNameExt",
                                     "FilePath",        "FileExt",        "File",     "Description"};

template <class T> bool contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Name and extension joined; no dot when there is no extension, so a name without one reads back
// as it was set.
std::string joinExt(const std::string& name, const std::string& ext) {
    return ext.empty() ? name : name + "." + ext;
}

// Splits at the last dot: "a.b.txt" gives {"a.b", "txt"}, "run" gives {"run", ""}, and "run."
// gives {"run", ""}, which joinExt writes back as "run".
std::pair<std::string, std::string> splitExt(const std::string& nameExt) {
    const auto dot = nameExt.rfind('.');
    if (dot == std::string::npos)
        return {nameExt, ""};
    return {nameExt.substr(0, dot), nameExt.substr(dot + 1)};
}

// The files are 8-bit text with CR LF line ends.
std::string toFileBytes(const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Every LF gets a CR in front of it, so the text must arrive with bare "\n" ends as
        // WriteData promises; a CR already in the text is kept as it is.
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    // The line ends are added before the code-page conversion, which leaves the ASCII CR and LF
    // bytes unchanged.
    return platform::utf8ToCp1252(crlf);
}

} // namespace

// The trailing '/' lets a name be appended directly: "/opt/app" becomes "/opt/app/". The document
// joins its parent's child list here, before any subclass part of it is constructed.
TDocument::TDocument(TDocument* parent) : parent_(parent) {
    std::string folder = platform::executableFolder().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    defaultFilePath_ = folder;
    if (parent)
        parent->AddChild(this);
}

TDocument::~TDocument() {
    std::string name;
    {
        std::lock_guard lock(fieldsMutex_);
        name = fileName_;
    }
    platform::trace("~TDocument(): " + name);
    // Whoever deletes a document asks QuestionOpen first (CShownDocument): the question's own code
    // still runs on it once its box has been answered.
    if (openQuestions_ > 0)
        platform::trace("~TDocument(): " + name + " deleted while a question about it is open");
    assert(openQuestions_ == 0 && "a document deleted while a question about it is open");

    // The lists are taken out under the lock, so Forget, DocumentDestroyed and the parent's
    // ChildDestroyed run unlocked and find this document's lists already empty.
    std::vector<TDocumentObserver*> views;
    std::vector<TDocument*> children;
    TDocument* parent = nullptr;
    {
        std::lock_guard lock(listsMutex_);
        views.swap(views_);
        children.swap(children_);
        parent = std::exchange(parent_, nullptr);
    }
    for (TDocumentObserver* view : views) {
        view->Forget(this);
        view->DocumentDestroyed(*this);
    }
    // Children not deleted by the subclass outlive it; they must not call back into it.
    for (TDocument* child : children) {
        // The child is cleared only if it still points here: a child moved to another parent with
        // SetParent keeps its new parent.
        std::lock_guard lock(child->listsMutex_);
        if (child->parent_ == this)
            child->parent_ = nullptr;
    }
    if (parent)
        parent->ChildDestroyed(this);
}

void TDocument::NotImplemented() {
    throw std::runtime_error(GetText(512));
}

// ---------------------------------------------------------------- properties

int TDocument::FindProperty(const std::string& name) const {
    for (int i = 0; i < 8; ++i)
        if (name == propertyNames[i])
            return i + 1;
    return -1;
}

// Answers the property number on success. PropFile relies on filePath_ ending in '/', as SplitFile
// leaves it: "/data/", "run" and "csv" give "/data/run.csv".
int TDocument::GetProperty(int number, TPropertyValue& value) const {
    std::lock_guard lock(fieldsMutex_);
    switch (number) {
    case PropDefaultFilePath:
        value = defaultFilePath_;
        break;
    case PropDefaultFileExt:
        value = defaultFileExt_;
        break;
    case PropFileName:
        value = fileName_;
        break;
    case PropFileNameExt:
        value = joinExt(fileName_, fileExt_);
        break;
    case PropFilePath:
        value = filePath_;
        break;
    case PropFileExt:
        value = fileExt_;
        break;
    case PropFile:
        value = filePath_ + joinExt(fileName_, fileExt_);
        break;
    case PropDescription:
        value = description_;
        break;
    default:
        return -1;
    }
    return number;
}

// "/data/run.csv" gives folder "/data/", name "run", extension "csv"; a text without a slash, such
// as "run", leaves the folder "".
void TDocument::SplitFile(const std::string& file) {
    const auto slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    auto [name, ext] = splitExt(slash == std::string::npos ? file : file.substr(slash + 1));
    std::lock_guard lock(fieldsMutex_);
    filePath_ = folder;
    fileName_ = name;
    fileExt_ = ext;
}

bool TDocument::SetProperty(int number, const TPropertyValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    // Only texts are accepted: an int32, bool or double value returns false without touching
    // anything, as does a number outside 1 to 8.
    if (number < PropDefaultFilePath || number > PropDescription || !text)
        return false;
    {
        std::lock_guard lock(fieldsMutex_);
        switch (number) {
        case PropDefaultFilePath:
            defaultFilePath_ = *text;
            break;
        case PropDefaultFileExt:
            defaultFileExt_ = *text;
            break;
        case PropFileName:
            fileName_ = *text;
            break;
        case PropFileNameExt:
            std::tie(fileName_, fileExt_) = splitExt(*text);
            break;
        case PropFilePath:
            filePath_ = *text;
            break;
        case PropFileExt:
            fileExt_ = *text;
            break;
        case PropDescription:
            description_ = *text;
            break;
        default:
            break;
        }
    }
    // PropFile falls through the first switch because SplitFile takes fieldsMutex_ itself, and
    // that mutex is not recursive; the messages are sent after the lock is released, since views
    // handling them may read properties again.
    switch (number) {
    case PropFileName:
    case PropFileNameExt:
        UpdateAllViews(WM_DOC_NAME_CHANGED, false, nullptr);
        break;
    case PropFilePath:
        UpdateAllViews(WM_DOC_PATH_CHANGED, false, nullptr);
        break;
    case PropFile:
        SplitFile(*text);
        UpdateAllViews(WM_DOC_PATH_CHANGED, false, nullptr);
        UpdateAllViews(WM_DOC_NAME_CHANGED, false, nullptr);
        break;
    default:
        break;
    }
    return true;
}

std::string TDocument::GetPropertyText(const std::string& name) const {
    TPropertyValue value;
    const int number = FindProperty(name);
    // Two misses give "": a name FindProperty does not know, and a number the subclass's
    // GetProperty refuses.
    if (number < 0 || GetProperty(number, value) < 0)
        return {};
    const auto* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

double TDocument::GetPropertyDouble(const std::string& name) const {
    TPropertyValue value;
    const int number = FindProperty(name);
    if (number < 0 || GetProperty(number, value) < 0)
        return 0.0;
    const auto* real = std::get_if<double>(&value);
    return real ? *real : 0.0;
}

bool TDocument::SetPropertyByName(const std::string& name, const TPropertyValue& value) {
    const int number = FindProperty(name);
    return number >= 0 && SetProperty(number, value);
}

// Setting "File" already sends both messages through SetProperty, so the views receive each of
// them twice.
void TDocument::SetFile(const std::string& path) {
    SetPropertyByName("File", path);
    UpdateAllViews(WM_DOC_PATH_CHANGED, false, nullptr);
    UpdateAllViews(WM_DOC_NAME_CHANGED, false, nullptr);
}

std::string TDocument::GetFile(const TDocument& document) {
    return document.GetPropertyText("File");
}

std::string TDocument::GetDefaultDocumentName() {
    return "noname";
}

void TDocument::SetModified(bool modified) {
    // The mark is set before the message goes out, so a view reading IsModified while handling it
    // sees the new value.
    modified_ = modified;
    UpdateAllViews(WM_DOC_MODIFIED, true, this);
}

// ---------------------------------------------------------------- files

void TDocument::WriteData(std::ostream&) {}

void TDocument::ReadData(std::istream&) {}

// "Device:\tABC" gives "ABC"; "Device: ABC" keeps " ABC" with its space; a line with neither ':'
// nor TAB is returned whole.
std::string TDocument::ReadHeaderValue(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (auto colon = line.find(':'); colon != std::string::npos)
        line.erase(0, colon + 1);
    if (auto tab = line.find('\t'); tab != std::string::npos)
        line.erase(0, tab + 1);
    return line;
}

bool TDocument::WriteFile(const std::string& path) {
    platform::ReplacementFile file(path);
    if (!file.isOpen())
        return false;
    // The content goes to memory first: what WriteData throws leaves the old file as it was.
    std::ostringstream content;
    WriteData(content);
    // The short-circuit skips commit when the write fails, and the conversion to file bytes
    // happens before anything is handed to the file.
    return file.write(toFileBytes(content.str())) && file.commit();
}

void TDocument::Commit() {
    if (!IsModified())
        return;
    const std::string file = GetPropertyText("File");
    const std::string name = GetPropertyText("FileName");
    // A document still carrying the default name, or no name, has no file of its own and must be
    // given one first.
    if (name.empty() || name == GetDefaultDocumentName() || file.empty()) {
        SaveAs("");
        return;
    }
    // The views hear WM_DOC_UPDATE before WriteData takes the content; a failed write leaves the
    // mark set, which QuerySave then reports as not saved.
    UpdateAllViews(WM_DOC_UPDATE, true, this);
    if (WriteFile(file))
        SetModified(false);
}

bool TDocument::SaveAs(const std::string& path) {
    // With no usable path the views are asked through WM_DOC_SAVE_AS; the name is read again
    // afterwards, so a view that set none leaves FileName empty or "noname" and the save returns
    // false.
    if (path.empty() || path == GetDefaultDocumentName())
        UpdateAllViews(WM_DOC_SAVE_AS, false, this);
    else
        SetPropertyByName("File", path);
    // Only a name that the caller or a view gave is written to; the default name is no file.
    const std::string name = GetPropertyText("FileName");
    const std::string file = GetPropertyText("File");
    if (name.empty() || name == GetDefaultDocumentName() || file.empty())
        return false;
    if (!WriteFile(file))
        return false;
    SetModified(false);
    return true;
}

bool TDocument::Open(const std::string& path) {
    return ReadFile(path) == EFileRead::Read;
}

TDocument::EFileRead TDocument::ReadFile(const std::string& path) {
    platform::trace("TDocument Open");
    if (path.empty())
        return EFileRead::NotRead;
    {
        // The file is decoded block by block as it is read: a long recording's file is never held
        // whole, neither as it is nor decoded.
        const std::unique_ptr<std::istream> file = CDocumentFileSource::Open(path);
        if (!*file)
            return EFileRead::NotRead;
        CFileTextBuffer text(*file);
        std::istream in(&text);
        // Reset before every read, so a cut-short mark from an earlier read cannot fail this one.
        readCutShort_ = false;
        // A read failure is checked before the empty header, so a file that breaks on its first
        // line answers Failed, not NotRead.
        const bool headed = !ReadHeaderValue(in).empty();
        if (text.Failed())
            return EFileRead::Failed;
        if (!headed)
            return EFileRead::NotRead;
        // The header read may have set eof on a one-line file, so the state is cleared before
        // rewinding; ReadData then sees the header line again.
        in.clear();
        in.seekg(0);
        // A bad number of a file that could not be read whole is no news of its own: its caller says
        // once that the file was not read whole.
        CHeldConversionNotices notices;
        try {
            ReadData(in);
        } catch (...) {
            notices.Show();
            throw;
        }
        if (text.Failed() || readCutShort_) {
            // A read that ended early drops its held notices: the caller's single report of the
            // incomplete file replaces them.
            notices.Drop();
            platform::trace("TDocument Open: " + path + " could not be read whole");
            return EFileRead::Failed;
        }
        notices.Show();
    }
    // The views refill once the reading's buffers are gone: their copies of what was read then never
    // stand beside them.
    FileRead(path);
    return EFileRead::Read;
}

void TDocument::FileRead(const std::string& path) {
    SetModified(false);
    SetPropertyByName("File", path);
    UpdateAllViews(WM_DOC_UPDATE, true, this);
}

bool TDocument::QuerySave(bool ask) {
    if (!IsModified())
        return true;
    // The scope lives until return, so the question stays open through the Commit (and any save
    // dialog it leads to) as well as the box itself.
    const CQuestionScope question(*this);
    // With ask false the answer stays Yes and the changes are written without a box.
    MsgResult answer = MsgResult::Yes;
    if (ask) {
        const std::string text = GetText(146) + "\n" + GetPropertyText("FileNameExt");
        const std::string caption = "getTarvo, " + GetPropertyText("Description");
        answer =
            Screen().messageBox(text, caption, MsgButtons::YesNoCancel, MsgIcon::Warning, MsgResult::Cancel);
    }
    switch (answer) {
    case MsgResult::Yes:
        Commit();
        // Closing must not go on when the edits were not written (no name given, unwritable file).
        return !IsModified();
    case MsgResult::No:
        // The changes stay shown and marked until another document replaces this one.
        return true;
    // Cancel and any other answer keep the document open and unsaved.
    default:
        return false;
    }
}

bool TDocument::QuerySaveIfModified() {
    return !IsModified() || QuerySave(true);
}

// ---------------------------------------------------------------- parent and children

void TDocument::SetParent(TDocument* parent) {
    TDocument* old = nullptr;
    {
        std::lock_guard lock(listsMutex_);
        old = std::exchange(parent_, parent);
    }
    // Passing the same parent again does not remove the entry; AddChild's duplicate check then
    // keeps it listed once.
    if (old && old != parent)
        old->ChildDestroyed(this);
    if (parent)
        parent->AddChild(this);
}

TDocument* TDocument::GetParent() {
    std::lock_guard lock(listsMutex_);
    return parent_;
}

void TDocument::AddChild(TDocument* child) {
    std::lock_guard lock(listsMutex_);
    if (child && !contains(children_, child))
        children_.push_back(child);
}

void TDocument::RemoveChild(TDocument* child) {
    {
        std::lock_guard lock(listsMutex_);
        if (!contains(children_, child))
            return;
        std::erase(children_, child);
    }
    // Deleted after the lock is released; its destructor calls ChildDestroyed here, which finds
    // the entry already erased. A pointer that is not a child is neither removed nor deleted.
    delete child;
}

void TDocument::DeleteAllChildren() {
    std::vector<TDocument*> children;
    {
        std::lock_guard lock(listsMutex_);
        // Swapped out first, so each child's ChildDestroyed call during its deletion finds nothing
        // left to erase.
        children.swap(children_);
    }
    for (TDocument* child : children)
        delete child;
}

void TDocument::ChildDestroyed(TDocument* child) {
    std::lock_guard lock(listsMutex_);
    std::erase(children_, child);
}

// ---------------------------------------------------------------- views

void TDocument::AddView(TDocumentObserver* view) {
    if (!view)
        return;
    std::lock_guard lock(listsMutex_);
    if (contains(views_, view))
        return;
    views_.push_back(view);
    // Attached runs under the lock; the mutex is recursive, so the view may call back into the
    // document from it.
    view->Attached(this);
}

void TDocument::DetachView(TDocumentObserver* view) {
    std::lock_guard lock(listsMutex_);
    if (!contains(views_, view))
        return;
    std::erase(views_, view);
    view->Forget(this);
}

void TDocument::RemoveView(TDocumentObserver* view) {
    {
        std::lock_guard lock(listsMutex_);
        if (!contains(views_, view))
            return;
        std::erase(views_, view);
        view->Forget(this);
    }
    // DestroyView runs unlocked, once the view is no longer listed, so nothing else can notify it
    // meanwhile.
    view->DestroyView();
}

void TDocument::DeleteAllViews() {
    std::vector<TDocumentObserver*> views;
    {
        std::lock_guard lock(listsMutex_);
        views.swap(views_);
        for (TDocumentObserver* view : views)
            view->Forget(this);
    }
    // Views are destroyed last-attached first, after every one of them has been told to forget
    // this document.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        (*it)->DestroyView();
}

TDocumentObserver* TDocument::GetFirstView() const {
    std::lock_guard lock(listsMutex_);
    return views_.empty() ? nullptr : views_.front();
}

// ---------------------------------------------------------------- notifications

TDocNotification TDocument::MakeNotification(int message) const {
    TDocNotification notification{message, {}};
    if (message == WM_DOC_NAME_CHANGED) {
        notification.payload = GetPropertyText("FileName");
    } else if (message == WM_DOC_PROGRESS) {
        TPropertyValue value = std::int32_t{0};
        if (const int number = FindProperty("Progress"); number >= 0)
            GetProperty(number, value);
        if (const auto* progress = std::get_if<std::int32_t>(&value))
            notification.payload = *progress;
        else
            notification.payload = std::int32_t{0};
    }
    return notification;
}

// Sends one notification to one view; the membership check and, for a worker, the send itself
// happen under listsMutex_.
void TDocument::Notify(TDocumentObserver* view, const TDocNotification& notification, bool uiThread) {
    std::unique_lock lock(listsMutex_);
    // The view may have left or died since the list was copied.
    if (!contains(views_, view))
        return;
    // A worker keeps the list locked, so the view cannot be destroyed while it queues the copy; on
    // the user-interface thread the handlers run now and may wait for that worker.
    if (uiThread)
        lock.unlock();
    view->Notify(notification);
}

void TDocument::UpdateAllViews(int message, bool flag, const TDocument* sender) {
    // The thread is checked once, so every child and view of this call is handled under the same
    // locking rule.
    const bool uiThread = Screen().isUiThread();
    std::vector<TDocument*> children;
    {
        std::lock_guard lock(listsMutex_);
        children = children_;
    }
    for (TDocument* child : children) {
        if (child == sender)
            continue;
        // Each child is checked against the live list before the message goes down, because an
        // earlier child's handler may have removed or deleted it.
        std::unique_lock lock(listsMutex_);
        if (!contains(children_, child))
            continue;
        if (uiThread)
            lock.unlock();
        // The children get this document as sender, so they never send the message back up here.
        child->UpdateAllViews(message, flag, this);
    }

    std::vector<TDocumentObserver*> views;
    {
        std::lock_guard lock(listsMutex_);
        views = views_;
    }
    if (views.empty())
        return;
    // The notification is built once for all the views, and not at all when there are none, so
    // property lookups happen at most once per call.
    const TDocNotification notification = MakeNotification(message);
    for (TDocumentObserver* view : views)
        Notify(view, notification, uiThread);
}

void TDocument::NotifyFirstView(int message) {
    TDocumentObserver* first = GetFirstView();
    // Uses the same locking rule as UpdateAllViews; the first view may have left between
    // GetFirstView and Notify, and Notify's membership check then drops the message.
    if (first)
        Notify(first, MakeNotification(message), Screen().isUiThread());
}
