// Settings of the accounts part of the server (command-line options).
#pragma once

#include <string>

struct AccountOptions {
    bool captcha = true;        // false: any non-empty answer passes (development and tests only)
    bool gifs = false;          // "hello_ok" "gifs": GIF search offered
    std::string gifp;           // "hello_ok" "gifp": GIF provider name
    std::string cc;             // "hello_ok" "cc": country pre-selected for phone numbers
    // Rate limits (0 turns one off).
    int limitSignin = 30;       // sign-in and code attempts per address per 15 minutes
    int limitAccount = 10;      // failed sign-ins and codes per account per 15 minutes
    int limitRegister = 10;     // registrations per address per hour
    int limitMail = 10;         // mails per address and per account per hour
    int limitCaptcha = 30;      // robot-check pictures per address per minute
    int limitCheck = 60;        // username checks per address per minute
    int limitInvite = 60;       // invite look-ups per account per minute
    // Lifetimes in seconds.
    int codeLifetime = 900;     // codes sent by mail
    int ticketLifetime = 900;   // between the password and the second step of a sign-in
    int captchaLifetime = 300;
};

bool isAccountOption(const std::string& name);
// Sets the option from its text value; false when the value is not acceptable.
bool parseAccountOption(const std::string& name, const std::string& value, AccountOptions& o);
const char* accountUsageText();
