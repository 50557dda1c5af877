// What Tcl itself reads from a settings file: the reference that pellix-search's reader
// (engine/dictionary/settings_file.h) is checked against, in tests/cli and in
// fuzz_settings_reader.
//
// The file is decoded by Tcl's UTF-8 decoder, cut into the program's pieces with
// Tcl_CommandComplete, and each piece into commands with Tcl_ParseCommand. A command whose
// three words are plain (Tcl's own tokens say: only text and backslash sequences) is
// evaluated in a safe interpreter where every command is hidden and `setOpt` records what
// it is given; the first command that is not such a plain one, or that fails there, ends
// the piece, as it ends the program's evaluation of it. Every value leaves through
// Tcl_UtfToExternalDString, as a path would on its way to open().
//
// piecesEvaluated() gives a second view of the same file: every piece evaluated whole in
// the same safe interpreter. What the command-by-command reading records for a piece must
// be the first calls of that evaluation.
#pragma once

#include <tcl.h>

#include "engine/dictionary/tcl_script_parser.h"

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TclSettingsReference {
public:
    using Setting = std::pair<std::string, std::string>;

    TclSettingsReference() {
        Tcl_FindExecutable(nullptr);
        master_ = Tcl_CreateInterp();
        safe_ = Tcl_CreateSlave(master_, "reader", 1);
        if (safe_ == nullptr) std::abort();
        // Nothing but setOpt: every other command hidden, every variable gone.
        Tcl_Eval(master_,
                 "foreach c [reader eval {info commands}] {interp hide reader $c}\n"
                 "foreach v [interp invokehidden reader info vars] {interp invokehidden reader unset -nocomplain $v}");
        Tcl_CreateObjCommand(safe_, "setOpt", record, this, nullptr);
        utf8_ = Tcl_GetEncoding(nullptr, "utf-8");
    }
    ~TclSettingsReference() {
        Tcl_FreeEncoding(utf8_);
        Tcl_DeleteInterp(master_);
    }
    TclSettingsReference(const TclSettingsReference &) = delete;
    TclSettingsReference &operator=(const TclSettingsReference &) = delete;

    // The settings read from bytes (a later one wins), command by command.
    std::map<std::string, std::string> read(const std::string &bytes) {
        std::map<std::string, std::string> options;
        wholePieces_.clear();
        for (const std::string &piece : pieces(bytes)) {
            calls_.clear();
            readPiece(piece);
            const std::vector<Setting> byCommand = calls_;
            for (const Setting &s : byCommand) options[s.first] = s.second;
            calls_.clear();
            Tcl_EvalEx(safe_, piece.data(), static_cast<int>(piece.size()), TCL_EVAL_GLOBAL);
            wholePieces_.emplace_back(byCommand, calls_);
        }
        Tcl_ResetResult(safe_);
        return options;
    }

    // For each piece of the last read: {settings read command by command, calls made when
    // the piece was evaluated whole}.
    const std::vector<std::pair<std::vector<Setting>, std::vector<Setting>>> &piecesEvaluated() const {
        return wholePieces_;
    }

private:
    static int record(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
        auto *self = static_cast<TclSettingsReference *>(data);
        if (objc != 3) {
            Tcl_WrongNumArgs(interp, 1, objv, "name value");
            return TCL_ERROR;
        }
        self->calls_.emplace_back(self->external(objv[1]), self->external(objv[2]));
        return TCL_OK;
    }

    std::string external(Tcl_Obj *obj) const {
        int length = 0;
        const char *utf = Tcl_GetStringFromObj(obj, &length);
        Tcl_DString ds;
        Tcl_UtfToExternalDString(utf8_, utf, length, &ds);
        std::string out(Tcl_DStringValue(&ds), static_cast<size_t>(Tcl_DStringLength(&ds)));
        Tcl_DStringFree(&ds);
        return out;
    }

    // The file as the program's channel gives it (utf-8, translation auto), cut into the
    // pieces the program evaluates; a piece still incomplete at the end stands for its first
    // line, which is skipped.
    std::vector<std::string> pieces(const std::string &bytes) const {
        Tcl_DString ds;
        Tcl_ExternalToUtfDString(utf8_, bytes.data(), static_cast<int>(bytes.size()), &ds);
        std::string text;
        const char *s = Tcl_DStringValue(&ds);
        const size_t n = static_cast<size_t>(Tcl_DStringLength(&ds));
        for (size_t i = 0; i < n; ++i) {
            if (s[i] == '\r') {
                text.push_back('\n');
                if (i + 1 < n && s[i + 1] == '\n') ++i;
            } else {
                text.push_back(s[i]);
            }
        }
        Tcl_DStringFree(&ds);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            const size_t nl = text.find('\n', start);
            const size_t end = nl == std::string::npos ? text.size() : nl;
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        std::vector<std::string> out;
        size_t line = 0;
        while (line < lines.size()) {
            std::string piece = lines[line];
            size_t last = line;
            bool complete = Tcl_CommandComplete((piece + "\n").c_str()) != 0;
            while (!complete && last + 1 < lines.size() && last + 1 - line < tcl_script::kMaxPieceLines) {
                piece += "\n" + lines[++last];
                complete = Tcl_CommandComplete((piece + "\n").c_str()) != 0;
            }
            if (complete) {
                out.push_back(piece);
                line = last + 1;
            } else {
                ++line;
            }
        }
        return out;
    }

    static bool plainWord(const Tcl_Token *word) {
        if (word->type == TCL_TOKEN_SIMPLE_WORD) return true;
        if (word->type != TCL_TOKEN_WORD) return false;
        for (int i = 1; i <= word->numComponents; ++i) {
            const int type = word[i].type;
            if (type != TCL_TOKEN_TEXT && type != TCL_TOKEN_BS) return false;
        }
        return true;
    }

    void readPiece(const std::string &piece) {
        const char *p = piece.data();
        const char *end = p + piece.size();
        while (p < end) {
            Tcl_Parse parse;
            if (Tcl_ParseCommand(nullptr, p, static_cast<int>(end - p), 0, &parse) != TCL_OK) return;
            bool plain = parse.numWords == 3;
            const Tcl_Token *token = parse.tokenPtr;
            for (int w = 0; w < parse.numWords && plain; ++w) {
                plain = plainWord(token);
                token += token->numComponents + 1;
            }
            const char *next = parse.commandStart + parse.commandSize;
            const bool empty = parse.numWords == 0;
            bool ok = empty;
            if (plain) {
                ok = Tcl_EvalEx(safe_, parse.commandStart, parse.commandSize, TCL_EVAL_GLOBAL) == TCL_OK;
            }
            Tcl_FreeParse(&parse);
            if (!ok) return;
            if (next <= p) return;
            p = next;
        }
    }

    Tcl_Interp *master_ = nullptr;
    Tcl_Interp *safe_ = nullptr;
    Tcl_Encoding utf8_ = nullptr;
    std::vector<Setting> calls_;
    std::vector<std::pair<std::vector<Setting>, std::vector<Setting>>> wholePieces_;
};
