/*
 * A development check, not part of the build: converts Wylie lines from standard input
 * to Tibetan with m17n's bo-ewts input method, an EWTS converter written independently
 * of Pellix, and prints one line of UTF-8 for each. check.sh uses it to check the expected
 * Tibetan of tests/engine/tibetan_words.txt.
 */
#include <m17n.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    M17N_INIT();
    MInputMethod *im = minput_open_im(msymbol("bo"), msymbol("ewts"), NULL);
    if (im == NULL) {
        fprintf(stderr, "the bo-ewts input method is not installed (m17n-db)\n");
        return 1;
    }
    MInputContext *ic = minput_create_ic(im, NULL);
    char line[8192];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        MText *out = mtext();
        /* One key event per character; whatever the method does not take is inserted. */
        for (char *p = line; *p; ++p) {
            char key[2] = {*p, 0};
            MSymbol symbol = msymbol(key);
            minput_filter(ic, symbol, NULL);
            minput_lookup(ic, symbol, NULL, out);
        }
        mtext_cat(out, ic->preedit);
        minput_reset_ic(ic);
        static unsigned char buffer[65536];
        MConverter *converter = mconv_buffer_converter(Mcoding_utf_8, buffer, sizeof buffer - 1);
        int length = mconv_encode(converter, out);
        buffer[length < 0 ? 0 : length] = 0;
        printf("%s\n", buffer);
        mconv_free_converter(converter);
        m17n_object_unref(out);
    }
    return 0;
}
