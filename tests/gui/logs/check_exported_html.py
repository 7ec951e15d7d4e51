#!/usr/bin/env python3
"""Checks exported pages: every element is closed in order, the head holds only head
elements, every picture a page names (img src, CSS url()) is a file beside it, and no
control character but tab, LF and CR stands in it.
Usage: check_exported_html.py PAGE... ; prints one line per fault, exit code 1 if any."""
import html.parser
import os
import re
import sys

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}
HEAD_ONLY = {"meta", "title", "style", "link", "base", "script"}
URL = re.compile(r"url\(\s*['\"]?([^'\")]+)['\"]?\s*\)")
# Parse errors of HTML (and below DEL no characters of XML at all): the C0 controls but tab,
# LF and CR, DEL, and the C1 controls.
CONTROL = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f]")


class PageChecker(html.parser.HTMLParser):
    def __init__(self, page):
        super().__init__(convert_charrefs=True)
        self.page = page
        self.folder = os.path.dirname(page)
        self.stack = []
        self.faults = []
        self.seen = []

    def fault(self, text):
        line, column = self.getpos()
        self.faults.append("%s:%d:%d: %s" % (self.page, line, column + 1, text))

    def picture(self, name):
        if re.match(r"^(data|https?):", name):
            return
        if not name or not os.path.isfile(os.path.join(self.folder, name)):
            self.fault("names a picture that is not there: '%s'" % name)

    def handle_starttag(self, tag, attrs):
        if "head" in self.stack and tag not in HEAD_ONLY:
            self.fault("<%s> inside <head>" % tag)
        if tag in ("html", "head", "body"):
            if tag in self.seen:
                self.fault("a second <%s>" % tag)
            if tag == "body" and "head" not in self.seen:
                self.fault("<body> before <head>")
            self.seen.append(tag)
        for name, value in attrs:
            if tag == "img" and name == "src":
                self.picture(value or "")
            if name == "style" and value:
                for url in URL.findall(value):
                    self.picture(url)
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            self.fault("end tag of the empty element <%s>" % tag)
        elif not self.stack or self.stack[-1] != tag:
            self.fault("</%s> closes <%s>" % (tag, self.stack[-1] if self.stack else "nothing"))
            if tag in self.stack:
                del self.stack[self.stack.index(tag):]
        else:
            self.stack.pop()

    def handle_data(self, data):
        if self.stack and self.stack[-1] == "style":
            for url in URL.findall(data):
                self.picture(url)

    def finish(self):
        self.close()
        if self.stack:
            self.fault("left open: " + " ".join("<%s>" % t for t in self.stack))
        for tag in ("html", "head", "body"):
            if tag not in self.seen:
                self.fault("no <%s>" % tag)
        return self.faults


def main(pages):
    faults = []
    for page in pages:
        with open(page, encoding="utf-8") as f:
            text = f.read()
        checker = PageChecker(page)
        checker.feed(text)
        faults += checker.finish()
        for control in CONTROL.finditer(text):
            line = text.count("\n", 0, control.start()) + 1
            column = control.start() - text.rfind("\n", 0, control.start())
            faults.append("%s:%d:%d: control character U+%04X" %
                          (page, line, column, ord(control.group())))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
