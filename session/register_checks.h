// Local checks of the registration form, run before anything is sent, and the phone number
// as sent with the request.
#pragma once

#include <string>
#include <string_view>

// The form as the user left it: texts exactly as typed.
struct RegisterForm {
    std::string email;
    std::string username;
    std::string phone;         // without the country code
    std::string password;
    std::string confirmation;
    bool ageConfirmed = false;
    bool termsAccepted = false;
    bool connected = false;    // the connection to the server is up
    int phoneCountry = -1;     // row of countryTable, -1 until chosen
};

// `s` without leading and trailing spaces, tabs, CR and LF.
std::string_view trimField(std::string_view s);

// The decimal digits of `phone`, in order.
std::string phoneDigits(std::string_view phone);

// The message of the first failing check, or an empty string when the form may be sent.
// E-mail, username and phone are trimmed first; the passwords are taken as typed.
std::string registerCheckMessage(const RegisterForm& form);

// "+" + dialling code of the chosen country (row 0 while none is chosen) + the digits of the
// phone text; empty when it holds no digits.
std::string phoneToSend(std::string_view phone, int phoneCountry);
