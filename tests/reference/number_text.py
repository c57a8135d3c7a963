# Expected doubles of tests/platform/number_text_test.cpp: Python's float() of each text, correctly rounded,
# printed as C hexadecimal floats.
# Run: /usr/bin/python3 tests/reference/number_text.py
texts = ['0.1', '2.675', '-53.4558419206479', '9007199254740993', '9007199254740992.5', '0.30000000000000004',
         '1e23', '123456789012345678', '.5', '-0', '5.', '+7.25', '1.7976931348623157e308',
         '4.9406564584124654e-324', '0.0000000000000000000001', '1234567890.123456789']
for s in texts:
    print('{"%s", %s},' % (s, float(s).hex()))
