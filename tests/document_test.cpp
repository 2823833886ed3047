// SPDX-FileCopyrightText: the nyilvantartas authors
// SPDX-License-Identifier: MIT
// Every sample dialog and every quoted text of the dialog in the documents
// is checked against what the program writes, so that a changed prompt or a
// slip in a document fails here, naming the document and its line.
//
// A sample is a block (fenced in Markdown, .EX in a manual page, indented in
// plain text) whose first line looks like the dialog's: as at a terminal,
// each answer follows its prompt (" :") and the Enter that ends it. Without
// the answers and their line ends, it must be exactly what the program writes
// for those answers piped in. A quoted text (in ASCII or Hungarian double
// quotes, in backquotes, or a manual page's bold words) that looks like the
// dialog's must stand within one of the program's lines or prompts, from a
// word's start to a word's end; a manual page's italic word stands for a
// number there. "Looks like" is generous: a word within one edit of a word of
// the dialog's own is enough, so that a slip of one byte is still checked. A
// failure names the line that the quote itself stands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "expect.hpp"

namespace {

// A piece of a document to check, and the line where it starts.
struct Piece {
    std::string text;
    int line;
    std::string intro = {};   // a block's: the text that leads to it
    std::string source = {};  // a manual page's: its line as written, escapes and all
};

// The blocks of example text (fenced, .EX, indented), and the quotes.
struct Pieces {
    std::vector<Piece> blocks;
    std::vector<Piece> quotes;
};

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A manual page's italic placeholder, which stands for a number.
constexpr char kNumber = '\x01';

// The text of a roff line, with its escapes resolved; an italic letter is a
// placeholder for a number.
std::string unroff(const std::string& line)
{
    static const std::vector<std::pair<std::string, std::string>> escapes = {
        {"\\-", "-"}, {"\\e", "\\"}, {"\\&", ""}, {"\\('e", "\xC3\xA9"}, {"\\('U", "\xC3\x9A"}};
    std::string text;
    std::string italic;  // the italic run so far
    bool in_italic = false;
    auto end_italic = [&] {
        const bool letter =
            italic.size() == 1 && std::isalpha(static_cast<unsigned char>(italic[0])) != 0;
        text += letter ? std::string(1, kNumber) : italic;
        italic.clear();
    };
    for (std::size_t k = 0; k < line.size();) {
        if (line.compare(k, 2, "\\f") == 0 && k + 2 < line.size()) {
            end_italic();
            in_italic = line[k + 2] == 'I';
            k += 3;
            continue;
        }
        std::string piece(1, line[k]);
        std::size_t length = 1;
        for (const auto& [escape, letter] : escapes) {
            if (line.compare(k, escape.size(), escape) == 0) {
                piece = letter;
                length = escape.size();
                break;
            }
        }
        (in_italic ? italic : text) += piece;
        k += length;
    }
    end_italic();
    return text;
}

// The arguments of a macro line such as .BR "Nincs f\('erfi" .
std::vector<std::string> macro_args(const std::string& line)
{
    std::vector<std::string> args;
    std::size_t k = line.find(' ');
    while (k != std::string::npos && k < line.size()) {
        while (k < line.size() && line[k] == ' ') {
            ++k;
        }
        if (k == line.size()) {
            break;
        }
        const bool quoted = line[k] == '"';
        const std::size_t start = quoted ? k + 1 : k;
        const std::size_t end = line.find(quoted ? '"' : ' ', start);
        args.push_back(line.substr(start, end == std::string::npos ? end : end - start));
        k = end == std::string::npos ? end : end + 1;
    }
    return args;
}

Pieces from_manual_page(const std::vector<std::string>& lines)
{
    Pieces pieces;
    std::string intro;  // the text since the last heading or example
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const int number = static_cast<int>(k) + 1;
        if (!starts_with(line, ".")) {
            intro += unroff(line) + " ";
        } else if (starts_with(line, ".SH") || starts_with(line, ".SS")) {
            intro.clear();
        }
        if (line == ".EX") {
            // The commands that lead to the output are left out, and the
            // block starts after them, so that its k-th line is the page's.
            for (++k; k < lines.size() && starts_with(lines[k], "$ "); ++k) {
            }
            Piece block{"", static_cast<int>(k) + 1, intro};
            intro.clear();
            for (; k < lines.size() && lines[k] != ".EE"; ++k) {
                block.text += unroff(lines[k]) + "\n";
            }
            pieces.blocks.push_back(block);
            continue;
        }
        // The bold words of the font macros; an italic one after a bold one
        // (.BI) is a placeholder within the same quote.
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"(\.(B|BR|RB|BI|IB) .*)"))) {
            const std::string fonts = m[1].str() == "B" ? "BB" : m[1].str();
            const std::vector<std::string> args = macro_args(line);
            std::string quote;
            for (std::size_t a = 0; a < args.size(); ++a) {
                const char font = fonts[a % 2];
                if (font == 'B') {
                    if (m[1].str() == "B" && !quote.empty()) {
                        quote += ' ';
                    }
                    quote += unroff(args[a]);
                } else if (font == 'I' && !quote.empty()) {
                    // Up to a change back to roman, which ends the quote.
                    const std::size_t roman = args[a].find("\\fR");
                    quote += unroff("\\fI" + args[a].substr(0, roman));
                    if (roman != std::string::npos) {
                        pieces.quotes.push_back({quote, number, {}, line});
                        quote.clear();
                    }
                } else if (!quote.empty()) {
                    pieces.quotes.push_back({quote, number, {}, line});
                    quote.clear();
                }
            }
            if (!quote.empty()) {
                pieces.quotes.push_back({quote, number, {}, line});
            }
        }
    }
    return pieces;
}

// The quotes of a line, or of a paragraph of Markdown or plain text, its
// lines joined: `line` is its first line's number, and `starts` says where
// each further line begins, so that a quote gets the line it opens on.
void quotes_in(const std::string& text, int line, const std::vector<std::size_t>& starts,
               std::vector<Piece>& quotes)
{
    static const std::regex quote("\"([^\"]+)\"|\xE2\x80\x9E(.+?)\xE2\x80\x9D|`([^`]+)`");
    for (std::sregex_iterator m(text.begin(), text.end(), quote), end; m != end; ++m) {
        const auto at = static_cast<std::size_t>(m->position(0));
        const auto further = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin();
        for (std::size_t group = 1; group <= 3; ++group) {
            if ((*m)[group].matched) {
                quotes.push_back({(*m)[group].str(), line + static_cast<int>(further)});
            }
        }
    }
}

// Markdown: fenced blocks are samples; quotes come from the paragraphs.
// Plain text: blocks indented by four blanks or more are samples.
Pieces from_text(const std::vector<std::string>& lines, bool markdown)
{
    Pieces pieces;
    std::string paragraph;
    std::string last_paragraph;
    int paragraph_line = 0;
    std::vector<std::size_t> starts;  // where the paragraph's further lines begin
    auto end_paragraph = [&] {
        if (!paragraph.empty()) {
            quotes_in(paragraph, paragraph_line, starts, pieces.quotes);
            last_paragraph = paragraph;
        }
        paragraph.clear();
        starts.clear();
    };
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int number = static_cast<int>(k) + 1;
        const bool fence = markdown && starts_with(lines[k], "```");
        const bool indented = !markdown && starts_with(lines[k], "    ");
        if (fence || indented) {
            end_paragraph();
            Piece block{"", fence ? number + 1 : number, last_paragraph};
            std::size_t j = fence ? k + 1 : k;
            for (; j < lines.size(); ++j) {
                if (fence ? starts_with(lines[j], "```") : !starts_with(lines[j], "    ")) {
                    break;
                }
                block.text += (fence ? lines[j] : lines[j].substr(4)) + "\n";
            }
            pieces.blocks.push_back(block);
            k = fence ? j : j - 1;
            continue;
        }
        if (lines[k].find_first_not_of(' ') == std::string::npos) {
            end_paragraph();
            continue;
        }
        if (paragraph.empty()) {
            paragraph_line = number;
        } else {
            paragraph += ' ';
            starts.push_back(paragraph.size());
        }
        paragraph += lines[k].substr(lines[k].find_first_not_of(' '));
    }
    end_paragraph();
    return pieces;
}

// The document's text as the program's bytes: e acute (UTF-8 C3 A9) is the
// single byte 0xE9, and so is U acute (C3 9A), the same byte as code page
// 852 shows it.
std::string as_program_bytes(std::string text)
{
    for (const std::string letter : {"\xC3\xA9", "\xC3\x9A"}) {
        for (std::size_t at = text.find(letter); at != std::string::npos;
             at = text.find(letter, at + 1)) {
            text.replace(at, letter.size(), "\xE9");
        }
    }
    return text;
}

// The text as a regular expression that matches it literally.
std::string escaped(const std::string& text)
{
    std::string pattern;
    for (const char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

// The words of a text: runs of letters, of any encoding, each with the "="
// that follows it, so that "DB=" is a word of its own.
std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c)) != 0 ||
            static_cast<unsigned char>(c) >= 0x80) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(c == '=' ? word + c : word);
            word.clear();
        }
    }
    return words;
}

bool within_one_edit(const std::string& a, const std::string& b)
{
    if (a == b) {
        return true;
    }
    const std::string& shorter = a.size() <= b.size() ? a : b;
    const std::string& longer = a.size() <= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1) {
        return false;
    }
    std::size_t k = 0;
    while (k < shorter.size() && shorter[k] == longer[k]) {
        ++k;
    }
    // One byte replaced, or one more byte in the longer.
    const std::size_t rest = shorter.size() == longer.size() ? k + 1 : k;
    return shorter.compare(rest, std::string::npos, longer, k + 1, std::string::npos) == 0;
}

// A byte of a word: a letter or digit, of any encoding.
bool in_word(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The document's blocks that are samples, and its quotes, among them every
// other block's: a block is a sample when it begins with the banner, and
// the lines of any other block are quotes, or hold them. The document's
// kind comes from its name: a manual page, Markdown, or plain text.
Pieces checked(const std::string& path, const std::vector<std::string>& lines,
               const std::string& banner)
{
    const bool manual = path.find(".1") != std::string::npos;
    Pieces pieces =
        manual ? from_manual_page(lines) : from_text(lines, path.find(".md") != std::string::npos);
    std::vector<Piece> samples;
    for (const Piece& block : pieces.blocks) {
        const std::vector<std::string> block_lines = lines_of(block.text);
        if (!block_lines.empty() && within_one_edit(block_lines.front(), banner)) {
            samples.push_back(block);
            continue;
        }
        for (std::size_t k = 0; k < block_lines.size(); ++k) {
            const int number = block.line + static_cast<int>(k);
            std::vector<Piece> quoted;
            quotes_in(block_lines[k], number, {}, quoted);
            if (quoted.empty()) {
                quoted.push_back({block_lines[k], number});
            }
            if (manual) {
                for (Piece& quote : quoted) {
                    quote.source = lines[static_cast<std::size_t>(number) - 1];
                }
            }
            pieces.quotes.insert(pieces.quotes.end(), quoted.begin(), quoted.end());
        }
    }
    pieces.blocks = samples;
    return pieces;
}

// The dialog's texts: each line and each prompt of the program's output for
// a register with a man and for an empty one.
class DialogTexts : public testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string input : {"3 25 17 1\n", "0\n"}) {
            const nyt::Result r = nyt::run(input);
            ASSERT_TRUE(r.exited && r.status == 0 && !r.out.empty())
                << "the program " << nyt::describe(r) << " for " << testing::PrintToString(input);
            const std::string& out = r.out;
            std::string text;
            for (const char c : out) {
                if (c != '\r') {
                    text += c;
                }
                if (c == '\n' || (c == ':' && text.size() > 1 && text[text.size() - 2] == ' ')) {
                    if (c == '\n') {
                        text.pop_back();
                    }
                    texts_.push_back(text);
                    text.clear();
                }
            }
        }
        for (const std::string& text : texts_) {
            const std::vector<std::string> words = words_of(text);
            std::copy_if(words.begin(), words.end(), std::back_inserter(vocabulary_),
                         [](const std::string& word) {
                             return word.size() >= 2;
                         });
        }
    }

    // Whether the text has a word that is, or is one slip from, the dialog's.
    [[nodiscard]] bool looks_like_dialog(const std::string& text) const
    {
        const std::vector<std::string> words = words_of(as_program_bytes(text));
        return std::any_of(words.begin(), words.end(), [this](const std::string& word) {
            // A short word only with its first letter right: "man" is no
            // slip for "Van".
            return std::any_of(
                vocabulary_.begin(), vocabulary_.end(), [&word](const std::string& own) {
                    return within_one_edit(word, own) && (own.size() > 3 || word[0] == own[0]);
                });
        });
    }

    // Whether the quote stands within one of the dialog's texts, neither
    // beginning nor ending inside a word: "A ferfi sorszam" is a slip, not a
    // part of "A ferfi sorszama:".
    [[nodiscard]] bool is_dialog_text(const std::string& quote) const
    {
        std::string pattern = escaped(as_program_bytes(quote));
        for (std::size_t at = pattern.find(kNumber); at != std::string::npos;
             at = pattern.find(kNumber, at)) {
            pattern.replace(at, 1, "[0-9]+");
        }
        const std::regex within(pattern);
        return std::any_of(texts_.begin(), texts_.end(), [&within](const std::string& text) {
            for (std::size_t at = 0; at < text.size(); ++at) {
                std::smatch m;
                const auto from = text.begin() + static_cast<std::ptrdiff_t>(at);
                if ((at > 0 && in_word(text[at - 1]) && in_word(text[at])) ||
                    !std::regex_search(from, text.end(), m, within,
                                       std::regex_constants::match_continuous)) {
                    continue;
                }
                const std::size_t end = at + static_cast<std::size_t>(m.length(0));
                if (end == text.size() || !in_word(text[end - 1]) || !in_word(text[end])) {
                    return true;
                }
            }
            return false;
        });
    }

    // The quotes that look like the dialog's but are not its text.
    [[nodiscard]] std::vector<Piece> stale(const std::vector<Piece>& quotes) const
    {
        std::vector<Piece> found;
        std::copy_if(quotes.begin(), quotes.end(), std::back_inserter(found),
                     [this](const Piece& quote) {
                         return looks_like_dialog(quote.text) && !is_dialog_text(quote.text);
                     });
        return found;
    }

    // The program's first line.
    [[nodiscard]] const std::string& banner() const
    {
        return texts_.front();
    }

private:
    std::vector<std::string> texts_;
    std::vector<std::string> vocabulary_;
};

// Small documents of each kind, and the stale quotes that the check must
// find in them, each as "line: quote". A quote may stand inside a line of
// the dialog's; a slip fails at the quote's own line, however far into its
// paragraph, or past a manual page's command lines.
TEST_F(DialogTexts, QuotesStandWithinALineAndFailAtTheirOwn)
{
    struct Case {
        std::string path;  // only its kind, which checked() tells by the name
        std::string text;
        std::vector<std::string> stale;
    };
    const std::vector<Case> table = {
        {"fixture.md",
         "The report's second line names the\n"
         "\"ferfi\" and its first the \"f\xC3\xA9rfi\".\n",
         {}},
        {"fixture.md",
         "The first prompt,\n"
         "which asks for the count, is\n"
         "\"Hanyan vanak a nyilvantartasban? :\".\n",
         {"3: Hanyan vanak a nyilvantartasban? :"}},
        {"fixture.md", "Its \"Van f\xC3\xA9rf\" is cut short.\n", {"1: Van f\xC3\xA9rf"}},
        {"fixture.txt",
         "Ind\xC3\xADt\xC3\xA1s\n"
         "  A program ezt k\xC3\xA9rdezi:\n"
         "  \xE2\x80\x9EHanyan vanak a nyilvantartasban? :\xE2\x80\x9D, majd a\n"
         "  \xE2\x80\x9E"
         "f\xC3\xA9rfi\xE2\x80\x9D sz\xC3\xB3t.\n",
         {"3: Hanyan vanak a nyilvantartasban? :"}},
        {"fixture.1",
         ".B f\\('erfi\n"
         ".EX\n"
         "$ \\fBnyilvantartas\\fP\n"
         "Hanyan vanak a nyilvantartasban? :\n"
         ".EE\n",
         {"4: Hanyan vanak a nyilvantartasban? :"}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.path + ": " + testing::PrintToString(c.text));
        const std::vector<Piece> quotes = stale(checked(c.path, lines_of(c.text), banner()).quotes);
        std::vector<std::string> found(quotes.size());
        std::transform(quotes.begin(), quotes.end(), found.begin(), [](const Piece& quote) {
            return std::to_string(quote.line) + ": " + quote.text;
        });
        EXPECT_EQ(found, c.stale);
    }
}

struct Document {
    std::string path;  // from the source directory
    bool shows_sample;
};

void PrintTo(const Document& document, std::ostream* os)
{
    *os << document.path;
}

class Documents : public DialogTexts, public testing::WithParamInterface<Document> {};

TEST_P(Documents, ShowTheProgramsOwnDialog)
{
    const std::string& path = GetParam().path;
    const std::vector<std::string> lines =
        lines_of(read_file(std::string(NYILVANTARTAS_SOURCE_DIR) + "/" + path));
    ASSERT_FALSE(lines.empty()) << path << " cannot be read";
    const Pieces pieces = checked(path, lines, banner());

    // The quote as the document has it: a manual page's line as written.
    for (const Piece& quote : stale(pieces.quotes)) {
        ADD_FAILURE() << path << ":" << quote.line << ": \""
                      << (quote.source.empty() ? quote.text : quote.source)
                      << "\" is not what the program writes";
    }

    // Without its answers and their line ends, a sample is what the program
    // writes for those answers piped in; and the text that leads to it names
    // its answers, in order.
    static const std::regex answered("(.* :)(\\S+)");
    for (const Piece& sample : pieces.blocks) {
        SCOPED_TRACE(path + ":" + std::to_string(sample.line) + ": the sample dialog");
        std::string answers;
        std::string piped;
        std::size_t named = 0;
        for (const std::string& line : lines_of(sample.text)) {
            std::smatch m;
            if (std::regex_match(line, m, answered)) {
                answers += m[2].str() + "\n";
                piped += m[1].str();
                const std::regex word("(^|[^0-9A-Za-z])" + escaped(m[2].str()) +
                                      "([^0-9A-Za-z]|$)");
                std::smatch at;
                const std::string rest = sample.intro.substr(std::min(named, sample.intro.size()));
                EXPECT_TRUE(std::regex_search(rest, at, word))
                    << "the answer " << m[2].str() << " is not named, in order, in "
                    << testing::PrintToString(sample.intro);
                named += at.empty() ? rest.size()
                                    : static_cast<std::size_t>(at.position(0) + at.length(0));
            } else {
                piped += line + "\n";
            }
        }
        nyt::expect_exit(nyt::run(answers), {as_program_bytes(piped), 0});
    }
    if (GetParam().shows_sample) {
        EXPECT_FALSE(pieces.blocks.empty()) << path << " shows no sample dialog";
    }
}

INSTANTIATE_TEST_SUITE_P(Each, Documents,
                         testing::Values(Document{"README.md", true}, Document{"HACKING.md", false},
                                         Document{"bench/README.md", false},
                                         Document{"man/nyilvantartas.1.in", true},
                                         Document{"man/hu/nyilvantartas.1.in", true},
                                         Document{"windows/README.txt.in", true}),
                         [](const testing::TestParamInfo<Document>& param_info) {
                             std::string name = param_info.param.path;
                             for (char& c : name) {
                                 if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
